#ifndef LORVANE_SINGLETON_H
#define LORVANE_SINGLETON_H

#include <cstdio>
#include <cstdlib>

/**
 * Base of the process-wide objects: a class T becomes a singleton by deriving
 * publicly from Singleton<T>. At most one T may be alive at a time; making a
 * second one while the first lives stops the program (in every build type,
 * not only when assertions are compiled in).
 */
template <class T>
class Singleton
{
public:
    ~Singleton() { ms_Singleton = nullptr; }

    /// The process-wide instance, built on first use (thread-safe) and
    /// destroyed at program exit.
    static T& GetSingleton()
    {
        static T instance;
        // The registered object, reached from a fully built T.
        return static_cast<T&>(*ms_Singleton);
    }

    /// Whether the instance has been built (and not yet destroyed).
    static bool HasSingleton() { return ms_Singleton != nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

protected:
    Singleton()
    {
        if (ms_Singleton) {
            // Same report as a failed assertion, kept in release builds.
            std::fprintf(stderr, "%s:%d: %s: Assertion `!ms_Singleton' failed.\n", __FILE__, __LINE__,
                         __PRETTY_FUNCTION__);
            std::fflush(stderr);
            std::abort();
        }
        // Kept as a pointer to this base: the derived part is not built yet,
        // so the cast to T waits until GetSingleton hands the object out.
        ms_Singleton = this;
    }

private:
    /// the registered live instance; null while none exists
    static inline Singleton* ms_Singleton = nullptr;
};

#endif // LORVANE_SINGLETON_H
