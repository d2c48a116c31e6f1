#pragma once

#include <iterator>
#include <string_view>

namespace ostravale {

// The 78 game files copied from Clean to Seed, in the order the tool stages them. Not sorted:
// X1BOCHIM comes before X1BOCHI, X1RINJIN after X1RINOIN; the sixteenth has a lower-case l.
// clang-format off
inline constexpr std::string_view kStagingList[] = {
    "X013", "X019", "X022", "X023", "X033", "X1A_RM01", "X1A_RM02", "X1ASCASL", "X1BAKA", "X1BAKA2",            // 1-10
    "X1BAKAIN", "X1BAL_2", "X1BAL_3", "X1BAL_5", "X1BAL_6", "X1BAlSA", "X1BOCHIM", "X1BOCHI", "X1BTL102", "X1BTL104",  // 11-20
    "X1BTL105", "X1BTL106", "X1BTL107", "X1BTL108", "X1BTL109", "X1BTL110", "X1BTL111", "X1BTL112", "X1BTL113", "X1BTL114",  // 21-30
    "X1BTL115", "X1BTL117", "X1BTL118", "X1BTL121", "X1BTL122", "X1BTL123", "X1BTL124", "X1BTL125", "X1BTL127", "X1BTL130",  // 31-40
    "X1BTL132", "X1BTL133", "X1EKI", "X1FURIN4", "X1GDI4", "X1GDI6", "X1HEYA1", "X1HEYA2", "X1JOUSAI", "X1MARO2",  // 41-50
    "X1MAROIN", "X1MARY", "X1MY_RM", "X1OBA_IN", "X1OBAJIN", "X1OBROOM", "X1OBU", "X1OP103", "X1RAIL1", "X1RINO",  // 51-60
    "X1RINOIN", "X1RINJIN", "X1S_RM01", "X1S_RM02", "X1S_RM03", "X1S_RM23", "X1S_SHOP", "X1SARA06", "X1SHIEF4", "X1SHIEF5",  // 61-70
    "X1STRI", "X1STRIIN", "X1TOUE00", "X1TWN08B", "X1YAKA2", "X1YAKA4", "X1YAKATA", "X1Z_AS",  // 71-78
};
// clang-format on
static_assert(std::size(kStagingList) == 78);

}  // namespace ostravale
