/*
 * Collects one frame per input, renders once all have arrived and passes the result to the
 * targets. A render takes one of two ways: a one-input kind that offers tables or a row kernel
 * gets an output that only records the pending step, while any other has its inputs turned,
 * brought to the output's size and drawn by renderToTexture. Uniforms live in a separate shared
 * store, written by tasks on the pipeline queue and read back while rendering.
 */
#include "platform/gpu/GPUImageFilter.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/gpu/GPUImageContext.h"
#include "platform/gpu/Texture.h"
#include "platform/gpu/TextureOps.h"
#include "platform/gpu/TexturePool.h"

// Within a program, names and values run in parallel, and the index into them is the handle
// callers keep. The mutex is needed because uniformIndex may grow both vectors on one thread while
// a queue task reads or writes a value.
struct GPUImageFilter::Uniforms {
    struct Program {
        std::vector<std::string> names;
        std::vector<std::array<float, 2>> values;
    };
    std::mutex mutex;
    std::array<Program, 2> programs;
};

GPUImageFilter::GPUImageFilter() : GPUImageFilter(1) {}

GPUImageFilter::GPUImageFilter(int inputCount)
    : slots_(static_cast<std::size_t>(inputCount)), uniforms_(std::make_shared<Uniforms>()) {}

GPUImageFilter::~GPUImageFilter() = default;

// Gives the first slot no source has claimed, or 0 when all are taken. Claims are never given
// back, so a one-input filter answers 0 throughout.
int GPUImageFilter::nextAvailableTextureIndex() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (!slots_[i].claimed)
            return static_cast<int>(i);
    }
    return 0;
}

void GPUImageFilter::setInputFramebuffer(std::shared_ptr<gpu::Texture> newInputFramebuffer,
                                         int atIndex) {
    if (atIndex < 0 || atIndex >= numberOfInputs())
        return;
    auto& slot = slots_[static_cast<std::size_t>(atIndex)];
    // A null texture still claims the slot but leaves the texture already there.
    slot.claimed = true;
    if (newInputFramebuffer)
        slot.texture = std::move(newInputFramebuffer);
}

void GPUImageFilter::setInputSize(gpu::Size newSize, int atIndex) {
    if (atIndex == 0)
        inputTextureSize_ = newSize;
}

void GPUImageFilter::setInputRotation(GPUImageRotationMode newInputRotation, int atIndex) {
    if (atIndex < 0 || atIndex >= numberOfInputs())
        return;
    GPUImageContext::runSynchronouslyOnVideoProcessingQueue(
        [&] { slots_[static_cast<std::size_t>(atIndex)].rotation = newInputRotation; });
}

GPUImageRotationMode GPUImageFilter::inputRotation(int index) const {
    return slots_[static_cast<std::size_t>(index)].rotation;
}

// Marks one input as received and renders if that completes the set. An input that has no texture
// yet is ignored.
void GPUImageFilter::newFrameReadyAtTime(double frameTime, int atIndex) {
    if (atIndex < 0 || atIndex >= numberOfInputs())
        return;
    auto& slot = slots_[static_cast<std::size_t>(atIndex)];
    if (!slot.texture)
        return;
    slot.received = true;
    // A still frame stays on its input: later frames on the other inputs pair with it.
    slot.still = std::isinf(frameTime);
    for (const auto& s : slots_) {
        if (!s.received)
            return;
    }
    render(frameTime);
    // With a still on input 1 and moving frames on input 0, input 1 stays received, so each new
    // frame on input 0 renders at once.
    for (auto& s : slots_) {
        if (!s.still)
            s.received = false;
    }
    notifyTargets(outputFramebuffer_, frameTime);
}

bool GPUImageFilter::channelTables(gpu::kernel::ChannelTables&) const {
    return false;
}

// Makes an output that holds a source and a list of steps instead of pixels. If the input is
// itself deferred, its steps are taken over and this one is added, so a chain of such stages
// refers straight to one base texture.
void GPUImageFilter::renderPending(gpu::kernel::PendingStep step) {
    const auto& slot = slots_[0];
    std::shared_ptr<gpu::Texture> source = slot.texture;
    std::vector<gpu::kernel::PendingStep> steps;
    if (slot.rotation != kGPUImageNoRotation) {
        // Turning needs finished pixels, so the pending steps run first.
        source->resolve();
        source = gpu::TextureOps::rotated(source, slot.rotation);
    } else if (source->isDeferred()) {
        steps = source->deferredSteps();
        source = source->deferredSource();
    }
    // Tables after tables compose into one.
    if (!step.kernel && !steps.empty() && !steps.back().kernel)
        steps.back().tables = gpu::kernel::composeTables(steps.back().tables, step.tables);
    else
        steps.push_back(std::move(step));
    outputFramebuffer_.reset();
    auto output = gpu::TexturePool::shared().acquire(source->width(), source->height(),
                                                     gpu::TexturePool::Use::Defer);
    output->defer(std::move(source), std::move(steps));
    outputFramebuffer_ = std::move(output);
}

void GPUImageFilter::render(double) {
    if (slots_.size() == 1) {
        gpu::kernel::PendingStep step;
        // Tables are tried before a row kernel, since only tables can merge with their neighbours.
        if (channelTables(step.tables)) {
            renderPending(std::move(step));
            return;
        }
        if ((step.kernel = pixelKernel())) {
            renderPending(std::move(step));
            return;
        }
    }
    const bool pendingTablesRead = readsPendingTables();
    std::vector<std::shared_ptr<gpu::Texture>> prepared;
    prepared.reserve(slots_.size());
    for (const auto& s : slots_) {
        // Pending steps may stay only on an unturned input of a kind that reads them itself.
        if (!pendingTablesRead || s.rotation != kGPUImageNoRotation)
            s.texture->resolve();
        prepared.push_back(gpu::TextureOps::rotated(s.texture, s.rotation));
    }
    // Input 0 sets the size after its rotation, so a quarter turn of 400 × 300 asks for 300 × 400.
    const gpu::Size size =
        outputSizeForInput({double(prepared[0]->width()), double(prepared[0]->height())});
    // At least one texel each way: a size of 0.4 would round to 0.
    const int w = std::max(1, static_cast<int>(std::lround(size.width)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height)));
    for (std::size_t i = 1; i < prepared.size(); ++i) {
        // Resampling also needs finished pixels; an input that already fits keeps its steps
        // pending.
        if (prepared[i]->width() != w || prepared[i]->height() != h)
            prepared[i]->resolve();
        prepared[i] = gpu::TextureOps::resampled(prepared[i], w, h);
    }
    // These are bare pointers; prepared keeps the textures alive during the draw.
    std::vector<const gpu::Texture*> inputs;
    for (const auto& t : prepared)
        inputs.push_back(t.get());
    // Let go of the previous frame first, so that the pool can hand it straight back.
    outputFramebuffer_.reset();
    auto output = gpu::TexturePool::shared().acquire(w, h);
    renderToTexture(inputs, *output);
    outputFramebuffer_ = std::move(output);
}

void GPUImageFilter::renderToTexture(const std::vector<const gpu::Texture*>& inputs,
                                     gpu::Texture& output) {
    const gpu::Texture& in = *inputs[0];
    // The copy takes its byte count from the output, so it relies on equal sizes.
    if (in.width() == output.width() && in.height() == output.height()) {
        std::memcpy(output.data(), in.data(), output.byteCount());
    }
}

// Finds the name or adds it with the value 0. This happens at once, not on the queue, so a
// constructor can keep the index; names are never removed, so it stays valid.
int GPUImageFilter::uniformIndex(const std::string& name, int program) {
    std::lock_guard lock(uniforms_->mutex);
    auto& p = uniforms_->programs[static_cast<std::size_t>(program & 1)];
    for (std::size_t i = 0; i < p.names.size(); ++i) {
        if (p.names[i] == name)
            return static_cast<int>(i);
    }
    p.names.push_back(name);
    p.values.push_back({0.0f, 0.0f});
    return static_cast<int>(p.names.size() - 1);
}

void GPUImageFilter::applyUniform(int program, int uniform, std::array<float, 2> value) {
    // The task captures the store and not the filter. Going through the queue keeps renders queued
    // earlier on the old value.
    GPUImageContext::runAsynchronouslyOnVideoProcessingQueue(
        [store = uniforms_, program, uniform, value] {
            std::lock_guard lock(store->mutex);
            auto& p = store->programs[static_cast<std::size_t>(program & 1)];
            // An index that was never handed out is dropped here, and reads as 0 in uniformFloat.
            if (uniform >= 0 && uniform < static_cast<int>(p.values.size())) {
                p.values[static_cast<std::size_t>(uniform)] = value;
            }
        });
}

void GPUImageFilter::setFloat(float newFloat, int uniform, int program) {
    applyUniform(program, uniform, {newFloat, 0.0f});
}

void GPUImageFilter::setFloat(float newFloat, const std::string& uniformName) {
    setFloat(newFloat, uniformIndex(uniformName), 0);
}

void GPUImageFilter::setPoint(gpu::Point newPoint, int uniform, int program) {
    applyUniform(program, uniform, {float(newPoint.x), float(newPoint.y)});
}

void GPUImageFilter::setPoint(gpu::Point newPoint, const std::string& uniformName) {
    setPoint(newPoint, uniformIndex(uniformName), 0);
}

float GPUImageFilter::uniformFloat(int uniform, int program) const {
    std::lock_guard lock(uniforms_->mutex);
    const auto& p = uniforms_->programs[static_cast<std::size_t>(program & 1)];
    if (uniform < 0 || uniform >= static_cast<int>(p.values.size()))
        return 0.0f;
    return p.values[static_cast<std::size_t>(uniform)][0];
}

gpu::Point GPUImageFilter::uniformPoint(int uniform, int program) const {
    std::lock_guard lock(uniforms_->mutex);
    const auto& p = uniforms_->programs[static_cast<std::size_t>(program & 1)];
    if (uniform < 0 || uniform >= static_cast<int>(p.values.size()))
        return {};
    const auto& v = p.values[static_cast<std::size_t>(uniform)];
    return {v[0], v[1]};
}
