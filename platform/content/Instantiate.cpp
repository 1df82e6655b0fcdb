/*
 * Builds live objects in a scene from a parsed Template, in two passes. Builder::Build creates the
 * objects and components recursively and queues their field values; ApplyFields then sets the
 * queued values in order, and TreeBuild::Finish closes the build. The queue points into the
 * template's own nodes, so the template has to stay alive until ApplyFields returns.
 * Scene::Instantiate is the entry for templates with a single root, while InstantiateRoots takes
 * any number of them.
 */
#include "platform/content/Instantiate.h"

#include "platform/content/ObjectPath.h"
#include "platform/content/Reflection.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace content {
namespace {

class Builder {
public:
    Builder(Scene& scene, TreeBuild& build, std::vector<ContentError>* errors)
        : scene_(scene), build_(build), errors_(errors) {}

    // `fileRoot` is the object of the file's root node, null while building that node itself.
    GameObject* Build(const TemplateNode& node, const Template& file, Transform* parent,
                      Transform* fileRoot) {
        GameObject* object = nullptr;
        if (node.instanceOf) {
            // The included file is built with a null fileRoot, so its references start from its
            // own root and not from the file that places it.
            object = Build(node.instanceOf->root(), *node.instanceOf, parent, nullptr);
            // Runs after the included root has applied its own keys, so a key given on the placing
            // node wins and an absent one leaves the included value.
            ApplyNodeKeys(node, object);
            Transform* mine = fileRoot ? fileRoot : object->transform();
            for (const TemplateOverride& o : node.overrides) {
                Transform* target = nullptr;
                WalkPath(object->transform(), o.path, target, &ChildNamed);
                Component* component =
                    target ? TypeRegistry::FirstOfType(*target->gameObject(), o.type) : nullptr;
                for (const FieldValue& v : o.fields) {
                    // Overrides are queued behind the instance's own fields, so they are set later
                    // and win: a template value of 3 overridden with 5 ends as 5. They carry this
                    // file's root, as their references were written here.
                    if (component)
                        pending_.push_back({component, &v, mine, &file});
                    else
                        Report({file.file(), v.pointer, "override finds no component to set"});
                }
            }
            return object;
        }
        object = build_.CreateObject(node.Name(), parent);
        ApplyNodeKeys(node, object);
        Transform* mine = fileRoot ? fileRoot : object->transform();
        for (const TemplateComponent& authored : node.components) {
            Component* c = object->AddComponent(authored.type->Create(), authored.type->executionOrder());
            for (const FieldValue& v : authored.fields) pending_.push_back({c, &v, mine, &file});
        }
        for (const TemplateNode& child : node.children) Build(child, file, object->transform(), mine);
        return object;
    }

    // After the whole tree exists, so references anywhere in it resolve.
    void ApplyFields() {
        for (const Pending& p : pending_) {
            FieldError e;
            // A value that cannot be set is reported and the loop goes on, so one bad field does
            // not stop the others.
            if (!p.value->field->Set(*p.component, p.value->value, ResolveContext(&scene_, p.root), e))
                Report({p.file->file(), p.value->pointer + e.pointer, e.message});
        }
    }

private:
    struct Pending {
        Component* component;
        const FieldValue* value;
        Transform* root;
        const Template* file;
    };

    static void ApplyNodeKeys(const TemplateNode& node, GameObject* object) {
        if (node.name) object->name = *node.name;
        if (node.tag) object->tag = *node.tag;
        Transform* t = object->transform();
        if (node.position) t->SetLocalPosition(*node.position);
        if (node.rotation) t->SetLocalRotation(*node.rotation);
        if (node.scale) t->SetLocalScale(*node.scale);
        if (node.active) object->SetActive(*node.active);
    }

    // The text is logged before the error is moved away. errors_ may be null, and then the log is
    // the only record.
    void Report(ContentError error) {
        Log::Error(error.ToString());
        if (errors_) errors_->push_back(std::move(error));
    }

    Scene& scene_;
    TreeBuild& build_;
    std::vector<Pending> pending_;
    std::vector<ContentError>* errors_;
};

}  // namespace

std::vector<GameObject*> InstantiateRoots(Scene& scene, const Template& source, const Pose* pose,
                                          Transform* parent, std::vector<ContentError>* errors) {
    TreeBuild build(scene);
    Builder builder(scene, build, errors);
    std::vector<GameObject*> roots;
    for (const TemplateNode& root : source.roots())
        roots.push_back(builder.Build(root, source, parent, nullptr));
    // Placed after Build, so the pose replaces the position and rotation the template gave the
    // first root; its scale and the other roots are untouched.
    if (pose && !roots.empty())
        roots.front()->transform()->SetPositionAndRotation(pose->position, pose->rotation);
    builder.ApplyFields();
    build.Finish();
    return roots;
}

}  // namespace content

namespace {

GameObject* InstantiateOne(Scene& scene, const Template& source, const content::Pose* pose,
                           Transform* parent) {
    // The size test also guarantees that front() below has an element to return.
    if (source.isScene() || source.roots().size() != 1) {
        Log::Error("Instantiate: " + source.file() + " is a scene file; build it with Assets::LoadScene");
        return nullptr;
    }
    return content::InstantiateRoots(scene, source, pose, parent, nullptr).front();
}

}  // namespace

GameObject* Scene::Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                               Transform* parent) {
    content::Pose pose{position, rotation};
    return InstantiateOne(*this, source, &pose, parent);
}

GameObject* Scene::Instantiate(const Template& source, Transform* parent) {
    return InstantiateOne(*this, source, nullptr, parent);
}

}  // namespace wy
