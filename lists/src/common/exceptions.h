/*
 * Defines the failures the list library throws, all derived from std::logic_error through
 * Exception. ParameterError, and its RangeError subtype, carry one parameter id. SettingConflict
 * carries up to four ids. ListError and FileError carry only text.
 */
#pragma once
// Failures inside the list library; every exported function turns them into a code.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace Yol::Common {

class Exception : public std::logic_error {
public:
    explicit Exception(const std::string& text) : std::logic_error(text) {}
};

class ParameterError : public Exception {
public:
    ParameterError(const std::string& text, int32_t parameterId)
        : Exception(text), parameterId_(parameterId) {}
    // The id is one of the ParameterId constants when thrown by Validate.
    int32_t parameterId() const { return parameterId_; }

private:
    int32_t parameterId_;
};

class RangeError : public ParameterError {
public:
    RangeError(const std::string& text, int32_t parameterId) : ParameterError(text, parameterId) {}
};

// Up to four settings that cannot stand together.
class SettingConflict : public Exception {
public:
    // Ids after the fourth are dropped. For example, five ids keep only the first four.
    SettingConflict(const std::string& text, std::initializer_list<int32_t> ids) : Exception(text) {
        for (int32_t id : ids)
            if (count_ < 4) ids_[count_++] = id;
    }
    int count() const { return count_; }
    // No bounds check is made, so i must be below count().
    int32_t parameterId(int i) const { return ids_[i]; }
    // Only the first count() ids are searched.
    bool involves(int32_t id) const {
        for (int i = 0; i < count_; ++i)
            if (ids_[i] == id) return true;
        return false;
    }

private:
    int count_ = 0;
    int32_t ids_[4] = {};
};

class ListError : public Exception {
public:
    explicit ListError(const std::string& text) : Exception(text) {}
};

class FileError : public Exception {
public:
    explicit FileError(const std::string& text) : Exception(text) {}
};

}  // namespace Yol::Common
