#pragma once

// The windows the panel tests put the sponsor panels in: an empty form with the client area of
// one of the four screens, holding nothing but that screen's two panels.
#include <plektaro/core/screens.h>
#include <plektaro/ui/sponsor/sponsor_panels.h>
#include <plektaro/ui/toolkit/form.h>
#include <plektaro/ui/toolkit/web_panel.h>

#include <array>
#include <memory>

namespace plektaro::sponsor {

// The four screens' client areas (twips).
struct ScreenClient {
    ScreenId id;
    toolkit::TwipsRect client;
};
// clang-format off
inline constexpr std::array<ScreenClient, 4> ScreenClients{{
    {ScreenId::MainMenu, {285,  990,  11070, 6690}},
    {ScreenId::ChordChart,   {1530, 585,  9285,  7815}},
    {ScreenId::Tuner,   {1140, 1785, 9390,  5175}},
    {ScreenId::ScaleViewer,  {1815, 1395, 9195,  5565}},
}};
// clang-format on

inline std::unique_ptr<toolkit::Form> formWithPanels(ScreenId id) {
    for (const ScreenClient& s : ScreenClients)
        if (s.id == id) {
            auto form =
                std::make_unique<toolkit::Form>(toolkit::FormSpec{nameOf(id), s.client, false});
            createSponsorPanels(*form, id);
            return form;
        }
    return nullptr;
}

inline toolkit::WebPanel& left(const toolkit::Form& form) {
    return form.control<toolkit::WebPanel>("Scriptlet2");
}
inline toolkit::WebPanel& right(const toolkit::Form& form) {
    return form.control<toolkit::WebPanel>("Scriptlet1");
}

} // namespace plektaro::sponsor
