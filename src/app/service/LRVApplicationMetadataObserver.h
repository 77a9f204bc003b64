#pragma once

// Told after the server-driven settings changed.
class LRVApplicationMetadataObserver {
  public:
    virtual ~LRVApplicationMetadataObserver() = default;
    virtual void applicationDidUpdateMetadata() {}
};
