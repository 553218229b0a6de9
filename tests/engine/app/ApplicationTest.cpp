/*
 * Checks the application's process-wide services: which addresses are handed on for opening, how
 * the device language is chosen, and how work and log messages from other threads reach the main
 * thread. The state involved is static, so the tests call Reset and swap in what they need, such
 * as an opener, a language override or environment variables, and put the shared settings back
 * afterwards. The threading tests bind the current thread as the main one first and then call
 * RunDispatched by hand, since that is the point where queued work runs.
 */
#include "engine/app/Application.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/Log.h"

using engine::Application;
using engine::LanguageFromLocale;
using engine::SystemLanguage;

TEST(Application, OnlyHttpAndHttpsAddressesAreOpened) {
    Application::Reset();
    std::vector<std::string> opened;
    // The opener records the address and reports success, so a false result from OpenURL has to
    // come from its own check of the address.
    Application::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    engine::Log::SetConsoleEnabled(false);
    const std::pair<const char*, bool> cases[] = {
        {"https://tovira.example.org/privacy-policy", true},
        {"http://example.com", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/;$(reboot)\n", false},
        {"https://", false},
        {"mailto:someone@example.com", false},
    };
    for (auto [url, accepted] : cases) EXPECT_EQ(Application::OpenURL(url), accepted) << url;
    engine::Log::SetConsoleEnabled(true);
    // The count shows that refused addresses did not reach the opener, which the return values
    // alone would not prove.
    EXPECT_EQ(opened.size(), 2u);
    Application::Reset();
}

TEST(Application, LanguageComesFromTheLocaleOrTheOverride) {
    const std::pair<const char*, SystemLanguage> cases[] = {
        {"ja_JP.UTF-8", SystemLanguage::Japanese},
        {"en_US.UTF-8", SystemLanguage::English},
        {"C", SystemLanguage::English},
        {"zh_TW", SystemLanguage::ChineseTraditional},
        {"zh_CN.GB2312", SystemLanguage::ChineseSimplified},
        {"ko", SystemLanguage::Korean},
        {"pt-BR", SystemLanguage::Portuguese},
        {"xx_YY", SystemLanguage::Unknown},
    };
    for (auto [locale, language] : cases) EXPECT_EQ(LanguageFromLocale(locale), language) << locale;
    Application::SetLanguageOverride(SystemLanguage::Japanese);
    EXPECT_EQ(Application::DeviceLanguage(), SystemLanguage::Japanese);
    Application::Reset();
}

TEST(Application, LanguageListComesBeforeTheLocaleVariables) {
    constexpr const char* Variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::optional<std::string>> saved;
    // The values are copied into strings because a later setenv or unsetenv may invalidate the
    // pointer from getenv; nullopt keeps an unset variable apart from an empty one.
    for (const char* v : Variables)
        saved.push_back(std::getenv(v) ? std::optional<std::string>(std::getenv(v)) : std::nullopt);
    struct Case {
        const char* values[4];  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; null: unset
        SystemLanguage expected;
    };
    // "xx:fr_FR:ja" skips the unknown xx and stops at French; "xx:yy" yields nothing, so the
    // search moves on to LC_MESSAGES and finds Korean before LANG's German.
    const Case cases[] = {
        {{"ja", "en_US.UTF-8", nullptr, nullptr}, SystemLanguage::Japanese},
        {{"xx:fr_FR:ja", "en_US.UTF-8", nullptr, nullptr}, SystemLanguage::French},
        {{"xx:yy", nullptr, "ko_KR.UTF-8", "de_DE"}, SystemLanguage::Korean},
        {{"", nullptr, nullptr, "de_DE.UTF-8"}, SystemLanguage::German},
        {{nullptr, "it_IT", "ko_KR", "de_DE"}, SystemLanguage::Italian},
        {{nullptr, nullptr, nullptr, nullptr}, SystemLanguage::English},
    };
    Application::Reset();
    for (const Case& c : cases) {
        for (int i = 0; i < 4; ++i)
            if (c.values[i])
                setenv(Variables[i], c.values[i], 1);
            else
                unsetenv(Variables[i]);
        EXPECT_EQ(Application::DeviceLanguage(), c.expected) << (c.values[0] ? c.values[0] : "(no LANGUAGE)");
    }
    // The environment belongs to the whole process, so without this the last case would leak into
    // later tests.
    for (int i = 0; i < 4; ++i)
        if (saved[i])
            setenv(Variables[i], saved[i]->c_str(), 1);
        else
            unsetenv(Variables[i]);
}

TEST(Application, WorkDispatchedFromAnotherThreadRunsOnTheMainThread) {
    Application::Reset();
    Application::BindMainThread();
    bool ranOnMain = false;
    // The join guarantees that the work is queued before the first check. Had it run on the
    // worker, the flag would have been set to false there and the last check would fail.
    std::thread([&] { Application::Dispatch([&] { ranOnMain = Application::IsMainThread(); }); }).join();
    EXPECT_FALSE(ranOnMain);
    Application::RunDispatched();
    EXPECT_TRUE(ranOnMain);
}

TEST(Log, SubscribersSeeMessagesFromOtherThreadsOnTheMainThread) {
    Application::Reset();
    Application::BindMainThread();
    engine::Log::SetConsoleEnabled(false);
    std::vector<std::pair<std::string, bool>> seen;
    int id = engine::Log::Subscribe([&](std::string_view m, std::string_view, engine::LogType) {
        seen.emplace_back(std::string(m), Application::IsMainThread());
    });
    engine::Log::Warning("here");
    std::thread([] { engine::Log::Error("there"); }).join();
    Application::RunDispatched();
    // The subscriber holds a reference to the local vector, so it must be removed before the test
    // returns.
    engine::Log::Unsubscribe(id);
    engine::Log::SetConsoleEnabled(true);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].first, "there");
    EXPECT_TRUE(seen[1].second);
}
