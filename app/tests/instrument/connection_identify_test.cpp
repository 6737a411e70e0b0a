// The identification check of the "*IDN?" answer.
#include "instrument/identification.h"
#include "shell/text_service.h"

#include <gtest/gtest.h>

namespace {

// The shipped string table, as the connecting dialog passes it: the cases name the makers,
// models and status texts themselves, so an id one off fails here.
QString tableText(int id) { return LangGetString(uint32_t(id)); }

struct IdnCase {
    const char* answer;
    bool known;
    bool setsMark;
    int mark;
    const char* status;
};

TEST(ConnectionIdentify, AnswerTable) {
    const IdnCase cases[] = {
        {"Tarvenix,Quarn,123456/789,1.20", true, true, 1, "Successfully connected"},
        {"TARVENIX,Pellow,1,2", true, true, 1, "Successfully connected"},
        {"Tarvenix,  Belvik  ,1,2", true, true, 1, "Successfully connected"},
        {"Tarvenix,Marnix,1,2,extra,commas", true, true, 1, "Successfully connected"},
        {"Tarvenix,Tossam,,", true, true, 1, "Successfully connected"},
        {"Tarvenix,Ruvelle,1,", true, true, 1, "Successfully connected"},
        // The maker with another model: the mark drops to 0, the text names what answered.
        {"Tarvenix, Zorbix ,1,2", false, true, 0, "Could not connect to Tarvenix  Zorbix "},
        {"Tarvenix,quarn,1,2", false, true, 0, "Could not connect to Tarvenix quarn"},
        // Another maker, a blank before the maker, another letter case: the mark stays.
        {"Othermaker,Quarn,1,2", false, false, 0, "Could not connect to Othermaker Quarn"},
        {" Tarvenix,Quarn,1,2", false, false, 0, "Could not connect to  Tarvenix Quarn"},
        {"tarvenix,Quarn,1,2", false, false, 0, "Could not connect to tarvenix Quarn"},
        // Fewer than four fields.
        {"Tarvenix,Quarn,1", false, false, 0, "Could not connect to unknown instrument"},
        {"", false, false, 0, "Could not connect to unknown instrument"},
        {"Tarvenix", false, false, 0, "Could not connect to unknown instrument"},
    };
    for (const auto& c : cases) {
        const ConIdentification r = conIdentify(QString::fromLatin1(c.answer), tableText);
        EXPECT_EQ(r.known, c.known) << c.answer;
        EXPECT_EQ(r.setsInstrumentKnown, c.setsMark) << c.answer;
        if (c.setsMark) {
            EXPECT_EQ(r.instrumentKnown, c.mark) << c.answer;
        }
        EXPECT_EQ(r.status, QString::fromLatin1(c.status)) << c.answer;
    }
}

}  // namespace
