// Program entry of the agent. The full start-up (command line, formation,
// robot model, threads) replaces this once the agent core lands.
int main(int argc, char* argv[])
{
    return 0;
}
