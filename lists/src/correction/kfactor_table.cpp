#include "correction/kfactor_table.h"

#include "serialization/errors.h"
#include "serialization/members.h"

namespace Yol::NK {

void KFactorTable::BuildMembers(Sys::Serialization::MemberMap& map) {
    map.add(0, name_);
    map.add(1, description_);
    map.add(kRowsMember, rows_);
}

void KFactorTable::PreWrite() {
    if (!IsValid()) throw Sys::Serialization::WriteError("Cannot write an invalid Kfactor table");
}

void KFactorTable::PostRead() { Changed(); }

// A failed read may have replaced rows as well.
void KFactorTable::EndRead(bool) { Changed(); }

}  // namespace Yol::NK
