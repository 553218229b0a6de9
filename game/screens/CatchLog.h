#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Text.h"

namespace tovira {

/// Turns the text widget on its object into a scrolling log console: every message of the
/// engine's log, unless it matches `ignore`, is appended with a time stamp and coloured by
/// its severity or by the colour keys written in it ("#0ff…#" spans); the oldest lines go
/// when the text no longer fits.
class CatchLog : public engine::Component {
public:
    static constexpr std::string_view NumString = "0123456789ABCDEFabcdef";

    engine::Ref<engine::Text> text;
    /// Work buffer for one message; exists while the component is enabled.
    std::unique_ptr<std::string> builder;
    bool autoScroll = true;
    bool useTimeStamp = true;
    bool coloredBySeverity = true;
    bool useKeyColor = true;
    std::vector<std::string> ignore{"[OVR"};

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void HandleLog(std::string_view logText, std::string_view stackTrace, engine::LogType logType);
    static std::string GetColoredString(std::string_view src, std::string_view color);
    static std::string KeyColorSet(std::string_view src);
    static int GetNum(char c);
    static void AdjustText(engine::Text& t);

    int subscription = 0;
};

}  // namespace tovira
