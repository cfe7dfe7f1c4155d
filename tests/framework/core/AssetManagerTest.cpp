/*
 * Exercises a registry that finds assets by string key through weak references, and the class ids
 * that assets carry for kind tests. Test assets write their release, restore and destruction to
 * one shared journal, which the tests compare as an ordered list. Callbacks hung on single assets
 * drop references or remove keys in the middle of a walk, and the journal then shows which entries
 * the walk still reached. `Take` empties the journal between steps, so that set-up events stay out
 * of the next comparison.
 */
#include "framework/core/TAssetManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gJournal;

// Test assets: TAsset <- TAlphaAsset <- TBetaAsset, and TGammaAsset.
class TAlphaAsset : public TAsset {
    VELM_CLASS_DECL(TAlphaAsset)

public:
    explicit TAlphaAsset(std::string name) : mName(std::move(name)) {}
    // The line is written before the callback runs. The strong count is already zero here, so a
    // callback may remove keys but can't get this asset back from the registry.
    ~TAlphaAsset() override {
        gJournal.push_back("~" + mName);
        if (onDestroy) onDestroy();
    }
    void Release() override {
        gJournal.push_back("release " + mName);
        if (onRelease) onRelease();
    }
    void Restore() override {
        gJournal.push_back("restore " + mName);
        if (onRestore) onRestore();
    }
    std::function<void()> onRelease, onRestore, onDestroy;

private:
    // `Load` passes the registry key, so journal lines name the key. An asset made directly may be
    // registered under another key, as "b" is under "k".
    std::string mName;
};
VELM_CLASS_IMPL(TAlphaAsset, TAsset)

class TBetaAsset : public TAlphaAsset {
    VELM_CLASS_DECL(TBetaAsset)

public:
    TBetaAsset() : TAlphaAsset("beta") {}
};
VELM_CLASS_IMPL(TBetaAsset, TAlphaAsset)

class TGammaAsset : public TAsset {
    VELM_CLASS_DECL(TGammaAsset)
};
VELM_CLASS_IMPL(TGammaAsset, TAsset)

// Identified by its creation function, as window classes are.
class TDeltaAsset : public TAsset {
    VELM_CLASS_DECL(TDeltaAsset)

public:
    static TAsset* Create() { return new TDeltaAsset; }
};
// Name and id are given explicitly: `GetClassName` answers "Delta", and the id is the address of
// `Create`, not of the class's own `ClassId`.
VELM_CLASS_IMPL_AS(TDeltaAsset, TAsset, "Delta", &TDeltaAsset::Create)

typedef std::vector<std::string> Lines;

// Locals of a test body die before the fixture's registry, so their destructor callbacks may still
// call `manager`. `TearDown` runs after them and drops the lines they wrote.
class AssetManagerTest : public ::testing::Test {
protected:
    void SetUp() override { gJournal.clear(); }
    void TearDown() override { gJournal.clear(); }
    // The caller gets the only strong reference. Ignoring the result kills the asset at once but
    // leaves its entry in the registry.
    std::shared_ptr<TAlphaAsset> Load(const char* key) {
        auto asset = std::make_shared<TAlphaAsset>(key);
        manager.Register(str(key), asset);
        return asset;
    }
    Lines Take() {
        Lines out;
        out.swap(gJournal);
        return out;
    }
    TAssetManager manager;
};

TEST(AssetClassIdTest, KindTestsWalkTheBases) {
    TAsset base;
    TAlphaAsset alpha("a");
    TBetaAsset beta;
    TGammaAsset gamma;
    struct Case {
        const TAsset* object;
        const char* name;
        bool isAsset, isAlpha, isBeta, isGamma;
    } cases[] = {
        {&base, "TAsset", true, false, false, false},
        {&alpha, "TAlphaAsset", true, true, false, false},
        {&beta, "TBetaAsset", true, true, true, false},
        {&gamma, "TGammaAsset", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.name, c.object->GetClassName());
        EXPECT_EQ(c.isAsset, c.object->IsKindOf(TAsset::ClassId()));
        EXPECT_EQ(c.isAlpha, c.object->IsKindOf(TAlphaAsset::ClassId()));
        EXPECT_EQ(c.isBeta, c.object->IsKindOf(TBetaAsset::ClassId()));
        EXPECT_EQ(c.isGamma, c.object->IsKindOf(TGammaAsset::ClassId()));
        EXPECT_EQ(c.isAlpha, KindCast<TAlphaAsset>(c.object) != nullptr);
    }
    // The id is the address of the class's own ClassId function.
    EXPECT_EQ(MakeClassId(&TAsset::ClassId), TAsset::ClassId());
    EXPECT_NE(TAlphaAsset::ClassId(), TBetaAsset::ClassId());
    gJournal.clear();
}

TEST(AssetClassIdTest, IdMayBeTheAddressOfACreationFunction) {
    TDeltaAsset delta;
    EXPECT_EQ(MakeClassId(&TDeltaAsset::Create), TDeltaAsset::ClassId());
    EXPECT_STREQ("Delta", delta.GetClassName());
    EXPECT_TRUE(delta.IsKindOf(MakeClassId(&TDeltaAsset::Create)));
    EXPECT_TRUE(delta.IsKindOf(TAsset::ClassId()));
    EXPECT_FALSE(delta.IsKindOf(MakeClassId(&TDeltaAsset::ClassId)));
    // `Create` returns a raw pointer that the caller owns; deleting it as a `TAsset` relies on the
    // virtual destructor.
    delete TDeltaAsset::Create();
}

TEST_F(AssetManagerTest, FindReturnsTheLivingAssetWithoutKeepingItAlive) {
    auto held = Load("tex;1");
    TAssetPtr first = manager.Find(str("tex;1"));
    TAssetPtr second = manager.Find(str("tex;1"));
    EXPECT_EQ(held.get(), first.get());
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(held, KindCast<TAlphaAsset>(first));
    EXPECT_FALSE(KindCast<TBetaAsset>(first));
    // The three owners are `held`, `first` and `second`; the pointers made by the casts above were
    // temporaries.
    EXPECT_EQ(3, held.use_count());  // the registry holds no strong reference

    first.reset();
    second.reset();
    held.reset();
    EXPECT_EQ((Lines{"~tex;1"}), Take());
    // A dead asset is found as null, yet its entry stays until `ReleaseAll` sweeps it out.
    EXPECT_FALSE(manager.Find(str("tex;1")));
    EXPECT_TRUE(manager.HasEntry(str("tex;1")));
    manager.ReleaseAll();
    EXPECT_FALSE(manager.HasEntry(str("tex;1")));
    EXPECT_TRUE(Take().empty());  // nothing alive to release
}

TEST_F(AssetManagerTest, FindOfAnUnknownKeyLeavesAnEmptyEntry) {
    EXPECT_FALSE(manager.Find(str("never")));
    EXPECT_TRUE(manager.HasEntry(str("never")));
    auto later = Load("never");
    EXPECT_EQ(later, manager.Find(str("never")));
    later.reset();
    manager.ReleaseAll();
    EXPECT_EQ(0u, manager.GetEntryCount());
}

TEST_F(AssetManagerTest, RegisterReplacesAndRemoveErases) {
    auto a = Load("k");
    auto b = std::make_shared<TAlphaAsset>("b");
    manager.Register(str("k"), b);
    EXPECT_EQ(b.get(), manager.Find(str("k")).get());
    manager.Remove(str("k"));
    EXPECT_FALSE(manager.HasEntry(str("k")));
    // Unlike `Find`, removing an unknown key leaves no entry behind.
    manager.Remove(str("absent"));
    EXPECT_EQ(0u, manager.GetEntryCount());
}

TEST_F(AssetManagerTest, WalksVisitLivingAssetsOnceInKeyOrder) {
    // Registered as b, a, c, so a walk in order of registration would give a different list.
    auto b = Load("b");
    auto a = Load("a");
    auto c = Load("c");
    Load("bb");  // dies at once
    Take();
    manager.RestoreAll();
    EXPECT_EQ((Lines{"restore a", "restore b", "restore c"}), Take());
    EXPECT_EQ(4u, manager.GetEntryCount());  // the dead entry stays
    manager.ReleaseAll();
    EXPECT_EQ((Lines{"release a", "release b", "release c"}), Take());
    EXPECT_EQ(3u, manager.GetEntryCount());  // the dead entry is gone
}

// An asset may take its own or another key out of the registry while a walk
// calls it; neither walk may then touch a stale entry.
TEST_F(AssetManagerTest, WalksSurviveAssetsRemovingKeys) {
    auto a = Load("a");
    auto b = Load("b");
    auto c = Load("c");
    auto d = Load("d");
    // While it is being released, a removes its own entry and the next one in key order, the two
    // places where a walk's position could go stale.
    a->onRelease = [&] {
        manager.Remove(str("a"));
        manager.Remove(str("b"));
    };
    c->onRestore = [&] {
        manager.Remove(str("c"));
        manager.Remove(str("d"));
    };
    Take();
    manager.ReleaseAll();
    EXPECT_EQ((Lines{"release a", "release c", "release d"}), Take());
    // Only c and d still have entries. c removes both, so d is not visited and the registry ends
    // empty.
    manager.RestoreAll();
    EXPECT_EQ((Lines{"restore c"}), Take());
    EXPECT_EQ(0u, manager.GetEntryCount());
}

// The walk's own shared pointer may be the last one: the asset's destructor
// then runs inside the walk and removes its key and a neighbour's.
TEST_F(AssetManagerTest, WalksSurviveAnAssetDyingInsideThem) {
    auto a = Load("a");
    auto b = Load("b");
    auto c = Load("c");
    std::shared_ptr<TAlphaAsset>* holderOfB = &b;
    // The reset happens inside b's own `Release`; the walk's pointer keeps b and its running
    // callback alive until that call returns.
    b->onRelease = [holderOfB] { holderOfB->reset(); };  // drops the last outside holder
    b->onDestroy = [this] {
        manager.Remove(str("b"));
        manager.Remove(str("c"));
    };
    Take();
    manager.ReleaseAll();
    // c is still alive through its local, but b's destructor removed its key before the walk got
    // there, so it isn't released.
    EXPECT_EQ((Lines{"release a", "release b", "~b"}), Take());
    EXPECT_TRUE(manager.HasEntry(str("a")));
    EXPECT_EQ(1u, manager.GetEntryCount());

    auto e = Load("e");
    auto f = Load("f");
    std::shared_ptr<TAlphaAsset>* holderOfE = &e;
    e->onRestore = [holderOfE] { holderOfE->reset(); };
    e->onDestroy = [this] {
        manager.Remove(str("e"));
        manager.Remove(str("f"));
    };
    Take();
    manager.RestoreAll();
    EXPECT_EQ((Lines{"restore a", "restore e", "~e"}), Take());
}

TEST(AssetManagerGlobalTest, FirstRegistryIsAnsweredUntilItIsDeleted) {
    // Takes out whatever registry is installed, so that `first` finds none; it is put back at the
    // end.
    TAssetManager* outside = SetAssetManager(nullptr);
    {
        TAssetManager first;
        EXPECT_EQ(&first, GetAssetManager());
        {
            TAssetManager second;  // one is installed already
            EXPECT_EQ(&first, GetAssetManager());
            // Installs `second` by hand, so that it is the installed one when it is destroyed.
            EXPECT_EQ(&first, SetAssetManager(&second));
            EXPECT_EQ(&second, GetAssetManager());
        }
        // Deleting the installed registry doesn't bring `first` back; it has to be installed
        // again.
        EXPECT_EQ(nullptr, GetAssetManager());  // a deleted registry is never answered
        EXPECT_EQ(nullptr, SetAssetManager(&first));
    }
    EXPECT_EQ(nullptr, GetAssetManager());
    SetAssetManager(outside);
}

}  // namespace
