/*
 * Checks percent-encoding per URL part and strict decoding back to text.
 */
#include "text/percent_encoding.h"

#include "marked_text.h"

#include <gtest/gtest.h>

namespace scrivlet::percent {
namespace {

TEST(PercentEncoding, EncodesUtf8OfCharactersOutsideTheSet)
{
    // The allowed set depends on the part: ";" and "?" are escaped in a path but kept in a query.
    EXPECT_EQ(encoded(u"a b/c(d);?#é😀", Allowed::Path), u"a%20b/c(d)%3B%3F%23%C3%A9%F0%9F%98%80");
    EXPECT_EQ(encoded(u"a;b?c#d%", Allowed::Query), u"a;b?c%23d%25");
    EXPECT_EQ(encoded(u"[x]", Allowed::Fragment), u"%5Bx%5D");
    EXPECT_EQ(encoded(u"", Allowed::Path), u"");
    // An unpaired surrogate has no UTF-8 form, so encoding gives no result.
    const char16_t lone[] = {u'a', 0xD800, u'b'};
    EXPECT_FALSE(encoded(QStringView(lone, 3), Allowed::Path));
}

TEST(PercentEncoding, DecodesValidEscapesOnly)
{
    EXPECT_EQ(decoded(u"a%20b%C3%A9%f0%9f%98%80"), u"a bé😀");
    EXPECT_EQ(decoded(u"plain é"), u"plain é");
    // Cut-off escapes, non-hex digits and bytes that are not valid UTF-8 fail the whole string.
    for (const char16_t* bad : {u"%", u"%2", u"%zz", u"%C3", u"%FF", u"a%2"}) {
        EXPECT_FALSE(decoded(bad)) << QString::fromUtf16(bad).toStdString();
    }
}

}  // namespace
}  // namespace scrivlet::percent
