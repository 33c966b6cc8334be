#pragma once

// Where the game offers interstitials: between levels. A won level counts toward the next
// interstitial, a lost one does not: a player who fails and retries has not moved on, and
// counting retries put an ad before every second try. Retries still meet one once the
// interval since the last has passed. The next and retry buttons ask for one before they load
// and go on once it has closed, so the new level never runs behind an ad. The policy of the ads
// manager decides whether one shows at all.

#include <functional>

namespace gs {

class Object;

class AdPlacement {
public:
    AdPlacement() = delete;

    static constexpr const char* levelEnd = "level_end";

    // A level won.
    static void levelFinished();
    // Runs `next` at once when no interstitial shows, else when it has closed (while `owner`
    // lives). Either way the ads are checked first, so the banner comes with the level that
    // allows it.
    static void beforeNextLevel(const Object& owner, std::function<void()> next);
};

}  // namespace gs
