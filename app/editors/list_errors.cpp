#include "editors/list_errors.h"

#include "editors/list_library.h"
#include "shell/message_service.h"

namespace {

constexpr int16_t kUnspecified = 12827;

struct CodeMessage {
    int16_t code;
    int16_t id;
};
constexpr CodeMessage kMessages[] = {
    {8, 12828},  {9, 12829},  {10, 12830}, {11, 12831}, {12, 12832}, {13, 12833}, {14, 12834},
    {16, 12838}, {18, 12835}, {19, 12836}, {20, 12837}, {22, 12839}, {23, 12840}, {24, 12841},
    {25, 12842}, {26, 12843}, {27, 12844}, {28, 12845}, {29, 12846}, {30, 12847}, {31, 12848},
    {32, 12849}, {33, 12850}, {34, 12851}, {35, 12852}, {36, 12853}, {37, 12854}, {38, 12855},
    {39, 12856}, {40, 12857}, {41, 12858}, {42, 12859}, {43, 12860}, {44, 12868}, {45, 12869},
    {46, 12870}, {47, 12871}, {48, 12872}, {49, 12873}, {50, 12874}, {51, 12875}, {52, 12876},
    {53, 12877}, {54, 12878}, {55, 12879}, {56, 12880}, {57, 12881}, {60, 12882}, {61, 12883},
    {65, 12884}, {66, 12885}, {70, 12890}, {71, 12891}, {72, 12886}, {73, 12887}, {74, 12888},
    {75, 12889}, {77, 12861}, {78, 12862}, {79, 12863}, {80, 12864}, {81, 12865}, {82, 12866},
};

}  // namespace

int16_t EdListErrorMessageId(int16_t code) {
    for (const CodeMessage& m : kMessages)
        if (m.code == code) return m.id;
    return kUnspecified;
}

QString EdGetExceptionText() {
    int16_t err = 0;
    return LISTLIB_TEXT(err, GetExceptionStringQV);
}

void EdShowListError(int16_t code, int16_t line, bool show) {
    if (!show) return;
    const int16_t id = EdListErrorMessageId(code);
    if (id == kUnspecified) MsgShow1(id, EdGetExceptionText());
    else if (line >= 0) MsgShowNum(id, line);
    else MsgShow(id);
}
