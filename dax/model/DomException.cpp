#include "dax/model/DomException.h"

CDomException::CDomException(long code) : line_(-1), code_(static_cast<int32_t>(code)), kind_(kCode) {}

CDomException::CDomException(const char* sourceFile, long line)
    : CDaxString(FromUtf8(sourceFile ? sourceFile : "")), line_(static_cast<int32_t>(line)), code_(-1),
      kind_(kFileAndLine) {}

CDomException::~CDomException() = default;
