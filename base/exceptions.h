// Exception classes shared by every layer. Each kind of failure has its own
// class; every class carries only its message.
#pragma once

#include <exception>
#include <string>

namespace zub {

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// Declares an exception class that derives from Base and carries only a message.
#define ZUB_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
   public:                                \
    using Base::Base;                     \
  }

// "Cannot open file %s"
class EFOpenError : public Exception {
 public:
  using Exception::Exception;
  static EFOpenError ForFile(const std::string& name) { return EFOpenError("Cannot open file " + name); }
};

// "Cannot create file %s"
class EFCreateError : public Exception {
 public:
  using Exception::Exception;
  static EFCreateError ForFile(const std::string& name) { return EFCreateError("Cannot create file " + name); }
};

// "I/O error %d" with the system's error code.
class EInOutError : public Exception {
 public:
  explicit EInOutError(int code) : Exception("I/O error " + std::to_string(code)), ErrorCode(code) {}
  int ErrorCode;
};

// "Stream read error": fewer bytes than asked for.
class EReadError : public Exception {
 public:
  EReadError() : Exception("Stream read error") {}
  using Exception::Exception;
};

// "Stream write error": fewer bytes written than asked for (a full disk, for one).
class EWriteError : public Exception {
 public:
  EWriteError() : Exception("Stream write error") {}
  using Exception::Exception;
  // The system's error code of the failed write when the stream knew it (0
  // otherwise), and whether it says the volume is full: callers that can name
  // the file turn that into a message the user can act on.
  int ErrorCode = 0;
  bool DiskFull = false;
};

// A failure in words for the user: the exception's message, and for a write
// error that the system put down to a full disk, that it is full.
inline std::string FailureReason(const std::exception& e) {
  const auto* write = dynamic_cast<const EWriteError*>(&e);
  if (write && write->DiskFull) return std::string(e.what()) + " (the disk is full)";
  return e.what();
}

// "Unable to create directory": a path routine was given an empty path.
class ECreateDirectoryError : public Exception {
 public:
  ECreateDirectoryError() : Exception("Unable to create directory") {}
  using Exception::Exception;
};

}  // namespace zub
