// TMapTravel ("MapTravel"): a journey on the world map. The travel script
// hands it the route and the number of weeks (InitiateTravel), then for
// each week asks it to travel one week with a vehicle (TravelOneWeek) and
// waits: the window moves the vehicle's picture along the route for 2000 ms
// of animation, leaves a trail of dots every 160 ms and resumes the script
// at the leg's end. StillTravelling tells whether a leg is under way (one
// flag for the program). Main thread only.
#ifndef VELM_GAME_SCREENS_TMAPTRAVEL_H
#define VELM_GAME_SCREENS_TMAPTRAVEL_H

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"

class TAnimatedSprite;
class TCurve;
class TLuaTable;
class TTexture;

// A leg of the journey under way (read by the world map).
bool StillTravelling();

class TMapTravel : public TWindow {
    VELM_CLASS_DECL(TMapTravel)

public:
    // Animation time of one week of travel, the tick and the trail spacing.
    static constexpr uint32_t kWeekTime = 2000;
    static constexpr uint32_t kTick = 40;
    static constexpr uint32_t kTrailSpacing = 160;

    // The creation function of "MapTravel"; its address is the class id.
    static TWindow* Create();

    // Publishes InitiateTravel, TravelOneWeek and StillTravelling.
    TMapTravel();
    ~TMapTravel() override;

    // The trail dot, "xOffset" and "yOffset"; no leg under way.
    void Init(TWindowStyle* style) override;
    // Trail dots, then the traveller while a leg runs.
    void Draw() override;
    // Moves the traveller; resumes the script at the leg's end.
    bool OnTaskAnimate() override;

    // The route's points are the table's list entries {x, y}; "weeks" the
    // journey's length (a negative count is 0). The trail and the traveller
    // of earlier journeys stay: the trail keeps every journey of the window.
    void InitiateTravel(const TLuaTable& table);
    void TravelOneWeek(str vehicle);

    // The ambient loop of a vehicle; false for a vehicle without one.
    static bool AmbientLoopFor(str vehicle, str* loop);

    uint32_t GetElapsed() const { return mElapsed; }
    uint32_t GetTotal() const { return mTotal; }
    uint32_t GetWeeksTravelled() const { return mWeeksTravelled; }
    uint32_t GetWeekEnd() const { return mWeekEnd; }
    str GetVehicle() const { return mVehicle; }
    const std::vector<TVec2>& GetTrail() const { return mTrail; }
    std::shared_ptr<TAnimatedSprite> GetTraveller() const { return mTraveller; }
    std::shared_ptr<TCurve> GetRoute() const { return mRoute; }

private:
    // The fraction of the journey done: 1 for a journey without length.
    float Progress() const;
    // Puts the traveller at the route's point for u, facing its direction.
    TVec2 PlaceTraveller(float u);

    float mXOffset;
    float mYOffset;
    str mVehicle;
    uint32_t mWeeksTravelled;
    uint32_t mElapsed;
    uint32_t mWeekEnd;
    uint32_t mTotal;
    std::shared_ptr<TCurve> mRoute;
    std::shared_ptr<TTexture> mDot;
    std::vector<TVec2> mTrail;
    std::shared_ptr<TAnimatedSprite> mTraveller;
    uint32_t mToken;
};

#endif  // VELM_GAME_SCREENS_TMAPTRAVEL_H
