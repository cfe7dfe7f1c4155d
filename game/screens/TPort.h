// TPort ("Port"): the window of one port town. The layout script describes
// every building, sign or moving thing with kesAddSprite; each record is a
// hot spot whose popup is built from its script text and whose click runs
// its command. The building labels show for the first 3.9 seconds; the
// window also plays fireworks on request (StartFireworks) and opens the
// pause dialog on Escape. Main thread only.
#ifndef VELM_GAME_SCREENS_TPORT_H
#define VELM_GAME_SCREENS_TPORT_H

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "framework/core/TVec.h"
#include "framework/core/str.h"
#include "framework/windows/TWindow.h"
#include "game/screens/ParticleColor.h"
#include "game/screens/TPopupWindow.h"

class TAnimatedSprite;
class TCurve;
class TLuaFunction;
class TLuaParticleSystem;
class TLuaTable;
class TSprite;

// One record of kesAddSprite. Copies share the sprite, path, command and
// highlight.
struct TPortSprite {
    std::shared_ptr<TAnimatedSprite> sprite;
    float alpha = 1.0f;
    std::shared_ptr<TCurve> path;
    uint32_t phase = 0;
    uint32_t time = 10000;
    uint32_t hold = 0;
    bool bounce = false;
    int32_t nearY = 400;
    float nearscale = 1.0f;
    int32_t farY = 0;
    float farscale = 1.0f;
    bool htile = false;
    bool hflip = false;
    int32_t labelx = -1000;
    int32_t labely = -1000;
    std::shared_ptr<TLuaFunction> command;
    str contents;
    std::shared_ptr<TSprite> highlight;
    float x = 0;
    float y = 0;
    uint32_t w = 0;
    uint32_t h = 0;
};

// One firework: waits, launches at a random point with a random colour and
// sound, burns for 28 steps of its particle effect, waits again.
class TFirework {
public:
    enum TState : int32_t { kWaiting = 0, kLaunching = 1, kBurning = 2 };

    // Loads the particle script with a random spark texture.
    explicit TFirework(str script);
    ~TFirework();
    TFirework(const TFirework&) = delete;
    TFirework& operator=(const TFirework&) = delete;

    // One 40 ms tick.
    void Step();
    // The effect at the launch point while burning.
    void Draw();

    int32_t GetState() const { return mState; }
    uint32_t GetTimer() const { return mTimer; }
    int32_t GetX() const { return mX; }
    int32_t GetY() const { return mY; }
    const ParticleColor& GetColor() const { return mColour; }
    TLuaParticleSystem* GetSystem() const { return mSystem; }

private:
    int32_t mX;
    int32_t mY;
    uint32_t mTimer;
    TLuaParticleSystem* mSystem;
    ParticleColor mColour;
    int32_t mState;
};

class TPort : public TWindow {
    VELM_CLASS_DECL(TPort)

public:
    // The hit test of a popup opened over one record of a port.
    class TPortPopupTest : public TPopupTest {
    public:
        TPortPopupTest(TPort* port, const TPortSprite* record) : mPort(port), mRecord(record) {}
        bool Contains(const TPoint& point) override;

    private:
        TPort* mPort;
        const TPortSprite* mRecord;
    };

    static constexpr uint32_t kTick = 40;
    // When the building labels are hidden.
    static constexpr uint32_t kLabelTime = 3900;
    // Fireworks added by each StartFireworks.
    static constexpr int kFireworksPerShow = 5;

    // The creation function of "Port"; its address is the class id.
    static TWindow* Create();

    // Publishes kesAddSprite, StopPulsing and StartFireworks; makes the
    // texture-refresh listener.
    TPort();
    ~TPort() override;

    void Init(TWindowStyle* style) override;
    void PostInit(TWindowStyle* style) override;
    void Draw() override;
    bool OnMessage(TMessage* message) override;
    bool OnTaskAnimate() override;
    bool OnMouseMove(TPoint* point) override;
    bool OnKeyDown(uint8_t key, uint32_t modifiers) override;

    // The script functions' work.
    void AddSprite(const TLuaTable& table);
    void StopPulsing();
    void StartFireworks();

    // Whether the record is under the screen point.
    bool HitTest(const TPortSprite& record, const TPoint& screenPoint);

    const std::list<TPortSprite>& GetSprites() const { return mSprites; }
    const std::vector<TFirework*>& GetFireworks() const { return mFireworks; }
    const TPortSprite* GetHovered() const { return mHovered; }
    bool IsPulsing() const { return mPulsing; }
    uint32_t GetElapsed() const { return mElapsed; }
    int32_t GetFireworksLayer() const { return mFireworksLayer; }

private:
    void BuildHighlight(TPortSprite& record);
    void DrawRecord(TPortSprite& record);
    void DrawFireworks();
    void OpenPopup(TPortSprite& record, const TPoint& screenPoint);

    std::list<TPortSprite> mSprites;
    float mXOffset;
    float mYOffset;
    uint32_t mElapsed;
    uint32_t mHoverElapsed;
    TPortSprite* mHovered;
    bool mPulsing;
    std::shared_ptr<bool> mRefreshAlive;
    std::vector<TFirework*> mFireworks;
    int32_t mFireworksLayer;
    uint32_t mToken;
};

#endif  // VELM_GAME_SCREENS_TPORT_H
