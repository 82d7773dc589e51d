#ifndef LORVANE_CLASS_EXCEPTION_H
#define LORVANE_CLASS_EXCEPTION_H

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

namespace class_exception_detail {

// strerror_r comes in two flavours (GNU returns the text, XSI fills the
// buffer and returns a status); these overloads accept either.
inline const char* errorText(const char* text, const char* /*buf*/)
{
    return text;
}
inline const char* errorText(int status, const char* buf)
{
    return status == 0 ? buf : "Unknown error";
}

// The platform's text for an error number, without the shared buffer of strerror.
inline std::string systemErrorText(int err)
{
    char buf[256];
    buf[0] = '\0';
    return errorText(strerror_r(err, buf, sizeof(buf)), buf);
}

} // namespace class_exception_detail

/**
 * The program's exception type. The tag T names the class or module that
 * throws, so a handler catches the failures of one module by that tag.
 *
 * With inclSysMsg the message gets ": " and the text of the calling thread's
 * errno appended, and the whole message is echoed on standard output (no line
 * end, no flush) when the exception is made.
 *
 * It is a std::exception, so a handler of last resort that catches
 * std::exception also reports it with its text.
 */
template <class T>
class ClassException : public std::exception
{
public:
    explicit ClassException(const std::string& message, bool inclSysMsg = true)
    {
        const int err = errno; // before anything below can touch it
        mError = inclSysMsg ? err : 0;
        mMessage = message;
        if (inclSysMsg) {
            mMessage += ": ";
            mMessage += class_exception_detail::systemErrorText(err);
            std::cout << mMessage;
        }
    }

    const char* what() const noexcept override { return mMessage.c_str(); }
    /// the error number whose text the message carries (0: none)
    int systemError() const noexcept { return mError; }

private:
    std::string mMessage;
    int mError;
};

#endif // LORVANE_CLASS_EXCEPTION_H
