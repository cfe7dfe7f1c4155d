// Class identity for the classes that the program looks up or tests by kind
// (assets, windows, messages, sprites, particle functions).
//
// A class's identity is the address of one of its static functions: usually
// its own ClassId, which returns that address; window classes use their
// creation function and particle functions their Create. Virtual slot 0 gives
// the class name and slot 1 answers whether the object is of a given class or
// one of its bases, so the root class of a family must put the declaration
// macro before any other virtual function.
//
//   class TAsset {                       // TAsset.h
//       VELM_ROOT_CLASS_DECL(TAsset)
//       virtual ~TAsset(); ...
//   };
//   VELM_ROOT_CLASS_IMPL(TAsset)         // TAsset.cpp
//
//   class TTexture : public TAsset {     // TTexture.h
//       VELM_CLASS_DECL(TTexture) ...
//   };
//   VELM_CLASS_IMPL(TTexture, TAsset)    // TTexture.cpp
//
//   TTexture* t = KindCast<TTexture>(asset);   // null unless it is one
//
// <windows.h> defines GetClassName as a macro. A Windows file that calls or
// defines these class names includes framework/core/win32/NoClassNameMacro.h
// for <windows.h>; this header leaves the Windows names alone.
#ifndef VELM_FRAMEWORK_CORE_CLASSID_H
#define VELM_FRAMEWORK_CORE_CLASSID_H

#include <memory>

// The identity of a class: a function address, compared for equality only.
using TClassId = void (*)();

// Turns any function address into a class id.
template <class F>
inline TClassId MakeClassId(F* function) {
    return reinterpret_cast<TClassId>(function);
}

// In the body of the root class of a family (before its other virtuals).
#define VELM_ROOT_CLASS_DECL(Class)                  \
public:                                              \
    static TClassId ClassId();                       \
    virtual const char* GetClassName() const;        \
    virtual bool IsKindOf(TClassId id) const;

// In the body of a class derived from a family's root.
#define VELM_CLASS_DECL(Class)                       \
public:                                              \
    static TClassId ClassId();                       \
    const char* GetClassName() const override;       \
    bool IsKindOf(TClassId id) const override;

// Definitions (in one .cpp). Name is the text GetClassName returns; IdFunction
// is the function whose address is the class id.
#define VELM_ROOT_CLASS_IMPL_AS(Class, Name, IdFunction)                          \
    TClassId Class::ClassId() { return MakeClassId(IdFunction); }                 \
    const char* Class::GetClassName() const { return Name; }                      \
    bool Class::IsKindOf(TClassId id) const { return id == Class::ClassId(); }

#define VELM_CLASS_IMPL_AS(Class, Base, Name, IdFunction)                         \
    TClassId Class::ClassId() { return MakeClassId(IdFunction); }                 \
    const char* Class::GetClassName() const { return Name; }                      \
    bool Class::IsKindOf(TClassId id) const {                                     \
        return id == Class::ClassId() || Base::IsKindOf(id);                      \
    }

// The usual case: the id is the address of Class::ClassId itself and the name
// is the class name.
#define VELM_ROOT_CLASS_IMPL(Class) VELM_ROOT_CLASS_IMPL_AS(Class, #Class, &Class::ClassId)
#define VELM_CLASS_IMPL(Class, Base) VELM_CLASS_IMPL_AS(Class, Base, #Class, &Class::ClassId)

// The object as a T when it is one (IsKindOf(T::ClassId())), else null.
template <class T, class U>
inline T* KindCast(U* object) {
    return (object && object->IsKindOf(T::ClassId())) ? static_cast<T*>(object) : nullptr;
}

template <class T, class U>
inline const T* KindCast(const U* object) {
    return (object && object->IsKindOf(T::ClassId())) ? static_cast<const T*>(object) : nullptr;
}

template <class T, class U>
inline std::shared_ptr<T> KindCast(const std::shared_ptr<U>& object) {
    return (object && object->IsKindOf(T::ClassId())) ? std::static_pointer_cast<T>(object)
                                                      : std::shared_ptr<T>();
}

#endif  // VELM_FRAMEWORK_CORE_CLASSID_H
