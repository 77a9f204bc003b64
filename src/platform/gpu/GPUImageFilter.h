#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/ChannelTables.h"
#include "platform/gpu/GPUImageInput.h"
#include "platform/gpu/GPUImageOutput.h"
#include "platform/gpu/PendingStep.h"

// A pipeline stage with one or more inputs. It renders when every input holds a frame, at
// the size of input 0 (turned by that input's rotation), and hands its output to its
// targets. The plain filter copies its input. Kinds override renderToTexture: the "shader".
//
// Uniforms are named values of the filter's programs (a two-pass filter has two). Setters
// may be called from any thread: the value is applied on the processing queue, before any
// render queued after the call (at once when called from that queue).
class GPUImageFilter : public GPUImageOutput, public GPUImageInput {
  public:
    GPUImageFilter();
    ~GPUImageFilter() override;

    void newFrameReadyAtTime(double frameTime, int atIndex) override;
    void setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                             int atIndex) override;
    int nextAvailableTextureIndex() override;
    void setInputSize(gpu::Size newSize, int atIndex) override;
    void setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) override;

    // The size of the last input 0 (processing queue).
    gpu::Size inputTextureSize() const { return inputTextureSize_; }
    int numberOfInputs() const { return static_cast<int>(slots_.size()); }

    int uniformIndex(const std::string& name, int program = 0);
    void setFloat(float newFloat, int uniform, int program = 0);
    void setFloat(float newFloat, const std::string& uniformName);
    void setPoint(gpu::Point newPoint, int uniform, int program = 0);
    void setPoint(gpu::Point newPoint, const std::string& uniformName);

  protected:
    explicit GPUImageFilter(int inputCount);

    // Draws the output. Inputs have been turned by their rotations; every input after the
    // first has been drawn at the output's size. Runs on the processing queue.
    virtual void renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                 gpu::Texture& output);
    // The output size for a given (rotated) input 0 size.
    virtual gpu::Size outputSizeForInput(gpu::Size inputSize) const { return inputSize; }
    // A one-input kind whose every output channel depends on that input channel alone gives
    // its tables here (processing queue) instead of drawing. Its output is then made only
    // when read, and a run of such stages composes into one table: the result is the same
    // byte for byte, each stage still rounding to 8 bits.
    virtual bool channelTables(gpu::kernel::ChannelTables& tables) const;
    // A one-input kind whose every output pixel depends on the input pixel at its place alone
    // (and whose output has its input's size) may give that as a row kernel here (processing
    // queue) instead of drawing. Like tables, its output is then made only when read, and
    // the kernels that read pending rows run it row by row as they load them, while the row
    // is in cache: the bytes are those renderToTexture would draw.
    virtual std::shared_ptr<const gpu::kernel::RowKernel> pixelKernel() const { return nullptr; }
    // A kind that reads its inputs only through the kernels that take pending steps as they
    // load rows (map1, map2, the convolutions) says so here: an input whose steps are still
    // pending then reaches renderToTexture as it is, and the steps cost no pass of their own.
    virtual bool readsPendingTables() const { return false; }

    // Reads the applied value of a uniform (processing queue).
    float uniformFloat(int uniform, int program = 0) const;
    gpu::Point uniformPoint(int uniform, int program = 0) const;
    GPUImageRotationMode inputRotation(int index) const;

  private:
    struct Slot {
        std::shared_ptr<gpu::Texture> texture;
        GPUImageRotationMode rotation = kGPUImageNoRotation;
        bool claimed = false;
        bool received = false;
        bool still = false;
    };
    struct Uniforms;
    void render(double frameTime);
    void renderPending(gpu::kernel::PendingStep step);
    void applyUniform(int program, int uniform, std::array<float, 2> value);

    std::vector<Slot> slots_;
    gpu::Size inputTextureSize_;
    // Shared with the queued uploads, which may run after the filter is gone.
    std::shared_ptr<Uniforms> uniforms_;
};
