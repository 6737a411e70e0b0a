#pragma once
// The k-factor table: passive and active antenna factors per frequency, stored as a
// binary list file (members 0 name, 1 description, 2 rows).
#include "correction/correction_table.h"
#include "serialization/serializeable.h"

namespace Yol::NK {

class KFactorTable : public KFactorTableBase, public Sys::Serialization::Serializeable {
public:
    // The rows: every k-factor table file holds them.
    static constexpr uint8_t kRowsMember = 2;

    explicit KFactorTable(std::u16string name = u"") : KFactorTableBase(std::move(name)) {}

    void BuildMembers(Sys::Serialization::MemberMap& map) override;
    // Only a valid table (two or more rows, strictly ascending) is written.
    void PreWrite() override;
    // Rows came in behind the table's back: its validity is to be found again.
    void PostRead() override;
    void EndRead(bool ok) override;
};

}  // namespace Yol::NK
