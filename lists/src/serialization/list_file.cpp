#include "serialization/list_file.h"

#include "serialization/errors.h"
#include "serialization/file.h"

namespace Sys::Serialization {

void WriteListFile(const std::string& path, Serializeable& list) {
    FileDestination destination(path);
    destination.writeTypeCode(TypeCode::ByteString);
    destination.writeByteString(kPlatformName);
    destination.writeTypeCode(TypeCode::ByteString);
    destination.writeByteString(kCreatorName);
    destination.writeTypeCode(TypeCode::Object);
    WriteObject(list, destination);
    destination.flush();
    destination.commit();
}

void ReadFileHeader(Source& source) {
    std::string text;
    source.expectType(TypeCode::ByteString);
    source.readByteString(text);
    if (text != kPlatformName) throw ReadError(Text::NotZephraFile);
    source.expectType(TypeCode::ByteString);
    source.readByteString(text);  // any creator is accepted
    source.expectType(TypeCode::Object);
}

void ReadListFile(const std::string& path, Serializeable& list) {
    FileSource source(path);
    ReadFileHeader(source);
    ReadObject(list, source);
}

void ReadListStream(std::istream& stream, Serializeable& list) {
    StreamSource source(stream);
    ReadFileHeader(source);
    ReadObject(list, source);
}

}  // namespace Sys::Serialization
