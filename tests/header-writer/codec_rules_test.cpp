// Recognition and description of the three known codecs, from the handler code alone.
#include "codec_rules.h"

#include <gtest/gtest.h>

#include "avi_header.h"

namespace hedrix {
namespace {

// Table-driven checks of the rules that turn FOURCC text into a codec, without any window or movie
// file. A handler code goes through RecognizeCodec, and where a codec comes back, DescribeCodec
// gets that codec together with the same code, because the wording can depend on its fourth
// character. A second table ties each codec to its option number, caption and written code, and a
// last test cuts the two codes out of a raw header block.
struct RecognitionCase {
    const char* handler_code;
    std::optional<KnownCodec> codec;
    const char* description;
};

TEST(HedrixCodecRulesTest, RecognisesHandlerCodeInLowerCase) {
    const RecognitionCase cases[] = {
        {"mp43", KnownCodec::MsMpeg4V3, "Microsoft MPEG-4 V3"},
        {"MP43", KnownCodec::MsMpeg4V3, "Microsoft MPEG-4 V3"},
        {"div3", KnownCodec::DivX3Low, "DivX ;-) V 3 Low"},
        {"DIV3", KnownCodec::DivX3Low, "DivX ;-) V 3 Low"},
        {"dIv3", KnownCodec::DivX3Low, "DivX ;-) V 3 Low"},
        {"ap41", KnownCodec::AngelPotion, "Angel Potion V1"},
        {"ap42", KnownCodec::AngelPotion, "Angel Potion V2"},
        {"AP4x", KnownCodec::AngelPotion, "Angel Potion Vx"},  // fourth character as it stands
        {"Ap4Q", KnownCodec::AngelPotion, "Angel Potion VQ"},
        {"ap4", KnownCodec::AngelPotion, "Angel Potion V"},  // a file ending after three bytes
        {"mp42", std::nullopt, ""},
        {"div4", std::nullopt, ""},
        {"xvid", std::nullopt, ""},
        {"ap3x", std::nullopt, ""},
        {" mp43", std::nullopt, ""},
        {"", std::nullopt, ""},
    };
    // DescribeCodec needs a codec, so rows that expect nullopt stop at the recognition check and
    // their empty description is never compared.
    for (const RecognitionCase& c : cases) {
        SCOPED_TRACE(c.handler_code);
        const QString code = QString::fromLatin1(c.handler_code);
        const std::optional<KnownCodec> codec = RecognizeCodec(code);
        EXPECT_EQ(codec, c.codec);
        if (codec) {
            EXPECT_EQ(DescribeCodec(*codec, code), QString::fromLatin1(c.description));
        }
    }
}

// The caption of an option and the description of a file are separate texts: DivX3Low is captioned
// "V3 Low" here but described as "V 3 Low" above, so neither can stand in for the other.
TEST(HedrixCodecRulesTest, OptionsCarryTheirCaptionsAndCodes) {
    struct {
        KnownCodec codec;
        int option;
        const char* caption;
        const char* write_code;
    } const cases[] = {
        {KnownCodec::MsMpeg4V3, 0, "Microsoft MPEG-4 V3", "MP43"},
        {KnownCodec::DivX3Low, 1, "DivX ;-) V3 Low", "DIV3"},
        {KnownCodec::AngelPotion, 2, "Angel Potion V1", "AP41"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        EXPECT_EQ(OptionIndex(c.codec), c.option);
        EXPECT_EQ(CodecOptionCaption(c.codec), QString::fromLatin1(c.caption));
        EXPECT_EQ(CodecWriteCode(c.codec), QString::fromLatin1(c.write_code));
        // Every code written is recognised as the codec it was written for.
        EXPECT_EQ(RecognizeCodec(CodecWriteCode(c.codec).toLower()), c.codec);
    }
}

TEST(HedrixAviHeaderTest, CodesAreTheBytesAt112And188) {
    QByteArray header(1024, 'x');
    // The literal is split because a hex escape takes every hex digit that follows: "\xe9d" would
    // be read as one oversized character, not as 0xE9 and then 'd'.
    header.replace(112, 4,
                   "ab\xe9"
                   "d");
    header.replace(188, 4, "WXYZ");
    const HeaderCodes codes = CodesFromHeader(header);
    EXPECT_EQ(codes.handler, QString::fromLatin1("ab\xe9"
                                                 "d"));  // one character a byte
    EXPECT_EQ(codes.compression, QStringLiteral("WXYZ"));

    // A short file gives what it holds.
    const HeaderCodes short_codes = CodesFromHeader(header.left(114));
    // left(114) keeps bytes 0 to 113, so the handler slot at 112 still has two bytes and the slot
    // at 188 has none.
    EXPECT_EQ(short_codes.handler, QStringLiteral("ab"));
    EXPECT_EQ(short_codes.compression, QString());
}

}  // namespace
}  // namespace hedrix
