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

namespace {

// Looks through the list object's members for the rows member and comes back. Only a body
// read whole up to where that member belongs decides; one that fails on the way (cut short,
// an unknown type) is left to the read itself, which fails there as it always has.
void expectRowsMember(StreamSource& source, uint8_t rowsMember) {
    const uint64_t start = source.tell();
    bool found = false;
    try {
        for (;;) {
            uint8_t id;
            source.readUInt8(id);
            if (id >= rowsMember) {  // the end mark (0xFF) included
                found = id == rowsMember;
                break;
            }
            source.skipValue(source.readTypeCode());
        }
    } catch (const SerializationError&) {
        found = true;
    }
    source.seekTo(start);
    if (!found) throw TypeMismatch(Text::OtherListKind);
}

void readList(StreamSource& source, Serializeable& list, uint8_t rowsMember) {
    ReadFileHeader(source);
    expectRowsMember(source, rowsMember);
    ReadObject(list, source);
}

}  // namespace

void ReadListFile(const std::string& path, Serializeable& list, uint8_t rowsMember) {
    FileSource source(path);
    readList(source, list, rowsMember);
}

void ReadListStream(std::istream& stream, Serializeable& list, uint8_t rowsMember) {
    StreamSource source(stream);
    readList(source, list, rowsMember);
}

}  // namespace Sys::Serialization
