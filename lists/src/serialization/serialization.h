#pragma once
// The serialization framework of the list library (namespace Sys::Serialization).
//
// How a class declares its members:
//   class KFactorItem : public Sys::Serialization::Serializeable {
//   public:
//       void BuildMembers(Sys::Serialization::MemberMap& map) override {
//           map.add(0, frequency_);   // double    -> type 13
//           map.add(1, passive_);     // float     -> type 12
//           map.add(2, active_);      // float     -> type 12
//       }
//   };
// map.add(id, field) binds a MemberVar<T> to the field; ids are 0..254, each used once, and
// may be added in any order (the map keeps them ascending); at most 64 members per class. Field types with an encoding:
// bool, uint32_t, float, double, std::u16string (UTF-8 in the file), std::string (bytes),
// any enum (four bytes), any Serializeable (nested object), std::vector<T>,
// std::array<T, N> (exactly N elements) and Sys::StaticVector<T, N> (at most N elements),
// with T one of the element types above. A member with rules of its own derives from
// Member and is added with map.emplace<YourMember>(id, constructor arguments...).
// Override the hooks (PreWrite, PostRead, EndRead, ...) where the class must check or repair
// itself; a failing PreWrite throws WriteError with its own text.
//
// Files: WriteListFile / ReadListFile (list_file.h) write and read the "Zephra" list file;
// saves go through a temporary file renamed over the target when complete. Reads bound every
// stored count by the bytes left and nesting to 64 levels (ReadError), so no file crashes or
// asks for a huge allocation. A begin/end hook that throws becomes a HookFailure (code 7).
#include "serialization/errors.h"
#include "serialization/list_file.h"
#include "serialization/members.h"
#include "serialization/serializeable.h"
#include "serialization/static_vector.h"
#include "serialization/stream.h"
#include "serialization/type_codes.h"
