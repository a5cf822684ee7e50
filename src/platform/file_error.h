#pragma once
// Failures of file and printer operations, carrying the conventional error kind.
#include <stdexcept>
#include <string>

namespace vk {

namespace errorKind {
inline constexpr int kDeviceTimeout = 24;
inline constexpr int kDeviceFault = 25;
inline constexpr int kOutOfPaper = 27;
inline constexpr int kBadFileNameOrNumber = 52;
inline constexpr int kFileNotFound = 53;
inline constexpr int kBadFileMode = 54;
inline constexpr int kFileAlreadyOpen = 55;
inline constexpr int kDeviceIoError = 57;
inline constexpr int kFileAlreadyExists = 58;
inline constexpr int kDiskFull = 61;
inline constexpr int kInputPastEnd = 62;
inline constexpr int kBadRecordNumber = 63;
inline constexpr int kBadFileName = 64;
inline constexpr int kTooManyFiles = 67;
inline constexpr int kDeviceUnavailable = 68;
inline constexpr int kPermissionDenied = 70;
inline constexpr int kDiskNotReady = 71;
inline constexpr int kDiskMediaError = 72;
inline constexpr int kPathFileAccessError = 75;
inline constexpr int kPathNotFound = 76;
}  // namespace errorKind

// The description the program shows for an error kind.
std::string errorDescription(int kind);

class FileError : public std::runtime_error {
  public:
    explicit FileError(int kind) : std::runtime_error(errorDescription(kind)), kind_(kind) {}
    int kind() const { return kind_; }

  private:
    int kind_;
};

// Maps an errno value of a file operation to its error kind.
int errorKindFromErrno(int errnoValue);

}  // namespace vk
