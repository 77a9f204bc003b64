/*
 * Hands the ports straight to the filter order screen's own storyboard registration.
 */
#include "app/filters/FiltersScenes.h"

#include "app/filters/FiltersPorts.h"
#include "app/filters/NewFilterOrderViewController.h"

void FiltersScenes::registerScenes(const FiltersPorts& ports) {
    NewFilterOrderViewController::registerStoryboard(ports);
}
