/*
 * Checks a script's conditions without a world or scene: how an operator is read, and how a Value
 * compares with the text of a token. A table pairs each actual value, operator and token with the
 * answer due; the loop passes the operator through parse_op and the token through parse_expected,
 * then joins the three in compare. The second test covers the spellings parse_op accepts and
 * refuses, and the message parse_condition gives for a refused one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/ScriptDriver.h"

namespace {

TEST(ScriptConditionsTest, ComparisonsFollowTheirOperator) {
    struct Case {
        Value actual;
        const char* op;
        // The flag marks a quoted token. A bare 3 is read as a number, so the string "3" does not
        // equal it, while a quoted Door is text.
        ScriptToken expected;
        bool result;
    };
    // The ~= rows bracket its tolerance: 3.004 matches 3 and 3.02 does not, and a vector 0.005 off
    // in one component matches under ~= but not under ==. In the NaN rows only != holds, on
    // whichever side the NaN stands.
    const std::vector<Case> cases = {
        {Value(3), "==", {"3", false}, true},
        {Value(3.004), "~=", {"3", false}, true},
        {Value(3.02), "~=", {"3", false}, false},
        {Value(2.5f), "<", {"3", false}, true},
        {Value(3), "<", {"3", false}, false},
        {Value(3), "<=", {"3", false}, true},
        {Value(4), "<=", {"3", false}, false},
        {Value(4), ">", {"3", false}, true},
        {Value(3), ">", {"3", false}, false},
        {Value(3), ">=", {"3", false}, true},
        {Value(2), ">=", {"3", false}, false},
        {Value(3), "!=", {"3", false}, false},
        // Strings order as text.
        {Value(std::string("Attic")), "<", {"Basement", true}, true},
        {Value(std::string("Basement")), ">=", {"Basement", true}, true},
        {Value(std::string("Basement")), "!=", {"Basement", true}, false},
        {Value(std::string("Door")), "~=", {"Doors", true}, false},
        {Value(true), "==", {"true", false}, true},
        {Value(false), "!=", {"true", false}, true},
        {Value(std::string("Door")), "==", {"Door", true}, true},
        {Value(std::string("3")), "==", {"3", false}, false},
        {Value(vec3(1, 2, 3)), "==", {"1,2,3", false}, true},
        {Value(vec3(1, 2, 3.005f)), "~=", {"1,2,3", false}, true},
        {Value(vec3(1, 2, 3.005f)), "==", {"1,2,3", false}, false},
        {Value(), "==", {"none", false}, true},
        {Value(ObjectHandle{}), "==", {"none", false}, true},
        // NaN equals nothing, so a broken position never passes an expectation.
        {Value(vec3(NAN, 2, 3)), "==", {"1,2,3", false}, false},
        {Value(vec3(NAN, 2, 3)), "~=", {"1,2,3", false}, false},
        {Value(vec3(NAN, 2, 3)), "!=", {"1,2,3", false}, true},
        {Value(vec2(1, NAN)), "==", {"1,0", false}, false},
        {Value(double(NAN)), "==", {"0", false}, false},
        {Value(double(NAN)), "~=", {"0", false}, false},
        {Value(double(NAN)), "<", {"0", false}, false},
        {Value(double(NAN)), ">=", {"0", false}, false},
        {Value(double(NAN)), "!=", {"0", false}, true},
        // Nor does a NaN written as the broken value prints: not a text to match.
        {Value(vec3(NAN, NAN, NAN)), "==", {"-nan,-nan,-nan", false}, false},
        {Value(vec3(NAN, NAN, NAN)), "==", {"nan,nan,nan", false}, false},
        {Value(vec3(NAN, NAN, NAN)), "~=", {"nan,nan,nan", false}, false},
        {Value(vec3(NAN, NAN, NAN)), "!=", {"nan,nan,nan", false}, true},
        {Value(vec3(1, 2, 3)), "==", {"nan,2,3", false}, false},
        {Value(vec3(1, 2, 3)), "!=", {"nan,2,3", false}, true},
        {Value(double(NAN)), "==", {"-nan", false}, false},
        {Value(double(NAN)), "==", {"nan", false}, false},
        {Value(double(NAN)), "==", {"nan", true}, false},
        {Value(double(NAN)), "<=", {"nan", true}, false},
        {Value(double(NAN)), "!=", {"nan", true}, true},
        {Value(1), "<", {"nan", false}, false},
        {Value(1), ">=", {"nan", false}, false},
        {Value(1), "!=", {"nan", false}, true},
    };
    for (const auto& c : cases) {
        // The result of parse_op is dereferenced unchecked, so a row may use only a spelling that
        // parse_op reads.
        EXPECT_EQ(
            ScriptDriver::compare(c.actual, *ScriptDriver::parse_op(c.op), ScriptDriver::parse_expected(c.expected)),
            c.result)
            << c.actual.to_string() << " " << c.op << " " << c.expected.text;
    }
}

TEST(ScriptConditionsTest, EveryOperatorIsReadAndOthersAreNot) {
    for (const char* op : {"==", "!=", "<", "<=", ">", ">=", "~="}) {
        EXPECT_TRUE(ScriptDriver::parse_op(op)) << op;
    }
    // Near misses, a lone ~ and an empty string must give no operator, not the closest one.
    for (const char* op : {"=", "<>", "=<", "", "~"}) {
        EXPECT_FALSE(ScriptDriver::parse_op(op)) << op;
    }
    std::string err;
    size_t used = 0;
    // The tokens stand as field, operator, value. The message lists the operators in full, so a
    // new operator changes this text too.
    EXPECT_FALSE(ScriptDriver::parse_condition({{"Probe.count", false}, {"=", false}, {"3", false}}, 0, used, err));
    EXPECT_EQ(err, "unknown comparison '=' (==, !=, <, <=, >, >=, ~=)");
}

}  // namespace
