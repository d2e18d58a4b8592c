#pragma once

// Edit tracking: the preset manager of an open editor learns of every
// parameter change made through the processor, so that one drag, one single
// change or one preset load becomes one undo step.
class ParamEditIFace
{
public:
    virtual ~ParamEditIFace() = default;
    virtual void StartEdit() = 0;
    // value in parameter units; fromHost marks changes the editor did not make
    virtual void SetEditParam(int index, float value, bool fromHost) = 0;
    virtual void EndEdit() = 0;
    virtual bool IsEditing() = 0;
};
