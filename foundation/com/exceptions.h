#pragma once
// Exceptions of the base library and the framework.

#include <exception>
#include <string>

class cWQExceptionBase : public std::exception {
public:
    explicit cWQExceptionBase(std::string message) : mMessage(std::move(message)) {}
    const char* what() const noexcept override { return mMessage.c_str(); }

private:
    std::string mMessage;
};

// Thrown when a system fails to stop.
class cFrameworkException : public cWQExceptionBase {
public:
    cFrameworkException() : cWQExceptionBase("Framework exception.") {}
};
