#pragma once
// An object that can be written into a keyed archive and read back. The class name is
// the tag stored with the object; reading constructs the class registered under that
// tag (KeyedUnarchiver::registerClass), then lets it read its own fields.

#include <string>

namespace platform::foundation {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
public:
    virtual ~Coding() = default;
    // The tag stored with the object; stable across releases because archives outlive them.
    virtual std::string className() const = 0;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Reads the fields written by encodeWithCoder. Absent keys read as zero values; a
    // field of the wrong kind makes the coder fail, and the whole decode is rejected.
    virtual void initWithCoder(KeyedUnarchiver& coder) = 0;
};

} // namespace platform::foundation
