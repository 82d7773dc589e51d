// placeholder until the library sources land
