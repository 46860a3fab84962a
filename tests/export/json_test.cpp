// JSON text of the export layer: strings escaped so that any bytes give a
// valid document, numbers exact or null.
#include "export/json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Each row is compared as whole output text, quotes included, so every escape is pinned byte for
// byte. Broken UTF-8 becomes one U+FFFD (ef bf bd) per bad byte: the overlong pair c0 af gives
// two, the encoded surrogate ed a0 80 gives three.
TEST(JsonString, EscapesWhatJsonRequiresAndReplacesBrokenUtf8)
{
    const struct {
        // A std::string rather than a char pointer, because the "nul\0x" row holds a zero byte
        // that would end a C string after three characters.
        std::string text;
        const char *json;
    } rows[] = {
        {"plain", "\"plain\""},
        {"", "\"\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nnext\ttab\rcr", "\"line\\nnext\\ttab\\rcr\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"\x01\x1f", "\"\\u0001\\u001f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x99\x82\""},
        {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
        {"cut \xc3", "\"cut \xef\xbf\xbd\""},
        {"overlong \xc0\xaf", "\"overlong \xef\xbf\xbd\xef\xbf\xbd\""},
        {"surrogate \xed\xa0\x80", "\"surrogate \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},
        {"/ stays", "\"/ stays\""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.json);
        std::string out;
        CNjson_string(out, row.text);
        EXPECT_EQ(out, row.json);
    }
}

// Results are compared as text, not as numbers, so digits beyond the shortest form fail: 0.1 must
// not come out as 0.10000000000000001.
TEST(JsonNumber, ShortestExactOrNullForWhatJsonCannotHold)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char *json;
    } rows[] = {
        {0.0, "0"},
        {-1.5, "-1.5"},
        {0.1, "0.1"},
        {3.14159265358979, "3.14159265358979"},
        {1e22, "1e+22"},
        {5e-324, "5e-324"},
        {inf, "null"},
        {-inf, "null"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.json);
        std::string out;
        CNjson_number(out, row.value);
        EXPECT_EQ(out, row.json);
    }
}

}  // namespace
