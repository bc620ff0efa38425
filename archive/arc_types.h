// Types shared by the archive format, the codecs and the expansion driver.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "base/exceptions.h"
#include "base/stream.h"

namespace zub {

enum TCompressionMethod : uint8_t { coNone = 0, coRLE = 1, coLZH = 2, coCustom = 3, coLZH5 = 4 };

enum TCProcessMode { cpCompress = 0, cpExpand = 1 };

// Events of TArcEngine. Values a handler may change are passed by reference.
using TExpandEvent = std::function<void(Stream& dest, Stream& source, int32_t Sourcesize, int32_t Destsize,
                                        const std::string& CompressID, int32_t& checksum)>;
using TFilenameCheckEvent = std::function<void(std::string& filepath, TCProcessMode mode)>;
using TRecognizeEvent = std::function<void(const std::string& CompressID, bool& recognized)>;
using TShowProgressEvent = std::function<void(int32_t& PercentageDone)>;

ZUB_DECLARE_EXCEPTION(EInvalidHeader, Exception);
ZUB_DECLARE_EXCEPTION(EInvalidHeaderArchiveType, Exception);
ZUB_DECLARE_EXCEPTION(EUnrecognizedCompressionMethod, Exception);
ZUB_DECLARE_EXCEPTION(ELZHBadDecodeTable, Exception);
ZUB_DECLARE_EXCEPTION(EInsufficientDiskSpace, Exception);
ZUB_DECLARE_EXCEPTION(EBadChecksum, Exception);
ZUB_DECLARE_EXCEPTION(EInvalidKey, Exception);

}  // namespace zub
