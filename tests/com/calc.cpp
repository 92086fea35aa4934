// The test interface's description.
#include "calc.h"

namespace {
// Names stand in declaration order because a name's position is its DISPID: b of Divide is at
// index 1, so it is looked up as 1.
constexpr const char* kSumParams[] = {"a", "b", "pResult"};
constexpr const char* kEchoParams[] = {"text", "pResult"};
constexpr const char* kNegateParams[] = {"flag", "pResult"};
constexpr const char* kIsNullParams[] = {"object", "pResult"};
constexpr const char* kFlipParams[] = {"shade", "pResult"};
constexpr const char* kDivideParams[] = {"a", "b", "pResult"};
// The first number is the DISPID given to Invoke, independent of table or vtable order: Touch is 9
// but is declared before Divide, which is 6.
constexpr MemberDesc kMembers[] = {
    Member<&ICalc::Sum>(1, "Sum", "method Sum", kSumParams),
    Member<&ICalc::Echo>(2, "Echo", "method Echo", kEchoParams),
    Member<&ICalc::Negate>(3, "Negate", "method Negate", kNegateParams),
    Member<&ICalc::IsNull>(4, "IsNull", "method IsNull", kIsNullParams),
    Member<&ICalc::Flip>(5, "Flip", "method Flip", kFlipParams),
    Member<&ICalc::Divide>(6, "Divide", "method Divide", kDivideParams),
    Member<&ICalc::Touch>(9, "Touch", "method Touch", {}),
};
}  // namespace

const InterfaceDesc kCalcDesc = {ICalc::iid, "ICalc", "ICalc Interface", TKIND_INTERFACE, kMembers};
