#pragma once
// A listener response that calls one member function of a scene component.
// The component is held by handle (eng::Ref): once it, or its object, has
// been destroyed the response does nothing, so a response never outlives its
// target by calling into freed memory. Bound in scene set-up:
//
//     listener.Response = {CallOn<&Mesh_FaceUpdator::OnFaceUpdate>(faces),
//                          CallOn<&Mesh_CompletionStageHandler::OnFaceUpdate>(stages)};
//
// The member takes no arguments; what it returns is dropped. Copying a
// response copies its handle, so responses on a cloned template call the
// clones of the components they were bound to.
#include "engine/scene/Object.h"

namespace blackboard_detail {
template <class Method>
struct MemberOf;
template <class T, class R>
struct MemberOf<R (T::*)()> {
    using Type = T;
};
template <class T, class R>
struct MemberOf<R (T::*)() noexcept> {
    using Type = T;
};
template <class T, class R>
struct MemberOf<R (T::*)() const> {
    using Type = const T;
};
template <class T, class R>
struct MemberOf<R (T::*)() const noexcept> {
    using Type = const T;
};
} // namespace blackboard_detail

template <auto Method>
class CallOn {
public:
    using Target = typename blackboard_detail::MemberOf<decltype(Method)>::Type;

    explicit CallOn(eng::Ref<Target> target) : m_target(target) {}

    void operator()() const {
        if (Target* target = m_target.get()) (target->*Method)();
    }

private:
    eng::Ref<Target> m_target;
};
