#pragma once
#include "engine/core/Component.h"

// The stage select's buttons: each loads its stage's scene at once.
class StageButtonManager : public Component {
public:
    void LoadScene1();
    void LoadScene2();
    void LoadScene3();
    void LoadScene4();
    void LoadScene5();

private:
    void load_stage(int stage);
};
BOOST_DESCRIBE_STRUCT(StageButtonManager, (Component), (LoadScene1, LoadScene2, LoadScene3, LoadScene4, LoadScene5))
