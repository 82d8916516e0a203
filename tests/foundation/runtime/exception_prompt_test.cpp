/*
 * Tests a prompt that asks in a yes/no message box whether an exception may be thrown, naming its
 * module and line. The fixture installs a script in place of the box; it stores each request and
 * returns mAnswer, so the tests can check both the text shown and the result. The last test covers
 * interface queries and the reference count.
 */
#include "foundation/runtime/exception_prompt.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/message_box.h"

namespace {

// Answers every box with one button and records what was asked.
class ExceptionPrompt : public testing::Test {
protected:
    void SetUp() override
    {
        // The script captures the fixture, so TearDown has to put the previous one back before the
        // fixture is destroyed.
        mPrevious = plat::SetMessageBoxScript([this](const plat::MessageBoxRequest& request) {
            mRequests.push_back(request);
            return mAnswer;
        });
    }
    void TearDown() override { plat::SetMessageBoxScript(mPrevious); }

    plat::MessageBoxScript mPrevious;
    std::vector<plat::MessageBoxRequest> mRequests;
    // Read anew at each box, so a test can change the answer between prompts.
    int mAnswer = plat::kIdYes;
};

TEST_F(ExceptionPrompt, AsksWithModuleAndLine)
{
    cWQExceptionPrompt prompt;
    EXPECT_TRUE(prompt.AskThrow("render.cpp", 42));
    ASSERT_EQ(mRequests.size(), 1u);
    const plat::MessageBoxRequest& r = mRequests[0];
    EXPECT_EQ(r.text, "Module: render.cpp\nLine: 42");
    EXPECT_EQ(r.caption, "Exception about to be thrown, accept?");
    EXPECT_EQ(r.owner, 0u);
    EXPECT_EQ(r.style, plat::kMbYesNo | plat::kMbIconExclamation);
    // Pins the number as well as the names: 0x04 for the two buttons plus 0x30 for the icon.
    EXPECT_EQ(r.style, 0x34u);
}

TEST_F(ExceptionPrompt, TrueOnlyForYes)
{
    cWQExceptionPrompt prompt;
    const struct {
        int answer;
        bool accepted;
    } cases[] = {{plat::kIdYes, true}, {plat::kIdNo, false}, {plat::kIdCancel, false}, {plat::kIdOk, false}};
    for (const auto& c : cases) {
        mAnswer = c.answer;
        EXPECT_EQ(prompt.AskThrow("m", 1), c.accepted) << c.answer;
    }
}

TEST_F(ExceptionPrompt, NullModuleIsNotSpecified)
{
    cWQExceptionPrompt prompt;
    prompt.AskThrow(nullptr, -7);
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].text, "Module: not specified\nLine: -7");
}

TEST_F(ExceptionPrompt, TextIsCutAt199Characters)
{
    cWQExceptionPrompt prompt;
    const std::string prefix = "Module: ";
    // The fixed text takes 18 characters, 8 before the module and 10 after it. So 180 gives 198,
    // 181 fits exactly at 199, and 182 loses the last digit; 191 ends right after the module name,
    // and 500 is cut inside it.
    for (const size_t length : {size_t{180}, size_t{181}, size_t{182}, size_t{191}, size_t{500}}) {
        const std::string module(length, 'm');
        mRequests.clear();
        prompt.AskThrow(module.c_str(), 123);
        ASSERT_EQ(mRequests.size(), 1u);
        const std::string full = prefix + module + "\nLine: 123";
        EXPECT_EQ(mRequests[0].text, full.substr(0, 199)) << length;
    }
    // "%" in the module name is text, not a format.
    mRequests.clear();
    prompt.AskThrow("%s%n%d", 5);
    EXPECT_EQ(mRequests[0].text, "Module: %s%n%d\nLine: 5");
}

TEST_F(ExceptionPrompt, QueryInterfaceAndReferenceCounting)
{
    cWQExceptionPrompt* prompt = new cWQExceptionPrompt;
    void* out = nullptr;
    EXPECT_TRUE(prompt->QueryInterface(kWQIIDExceptionPrompt, &out));
    EXPECT_EQ(out, prompt);
    out = nullptr;
    EXPECT_TRUE(prompt->QueryInterface(kKXIIDUnknown, &out));
    EXPECT_EQ(out, static_cast<cKXInterface*>(prompt));
    int sentinel = 0;
    out = &sentinel;
    // A failed query returns false and leaves the out pointer as it was.
    EXPECT_FALSE(prompt->QueryInterface(KXIID{0xA4B30151}, &out));
    EXPECT_EQ(out, &sentinel);
    // The count starts at 0 and the two successful queries raised it to 2; the failed one added
    // nothing.
    EXPECT_EQ(prompt->AddRef(), 3u);
    EXPECT_EQ(prompt->Release(), 2u);
    EXPECT_EQ(prompt->Release(), 1u);
    EXPECT_EQ(prompt->Release(), 0u);  // destroyed; the sanitiser build checks it
    EXPECT_TRUE(mRequests.empty());
}

}  // namespace
