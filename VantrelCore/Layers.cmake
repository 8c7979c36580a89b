# The core's layers, lowest first: each is one folder of VantrelCore/ and one library, and may use only
# the layers it names here (and what those use in turn). The build gives each library the headers of
# its own layers alone, so an include of a layer above fails to compile; scripts/check-layers.cmake
# checks every file against the same table, headers that no source includes too.
set(VANTREL_LAYERS Support Document Recording Runner DataActivities Integrations DesktopActivities WebDriver
    Steps)
set(VANTREL_LAYER_Support_USES "")
set(VANTREL_LAYER_Document_USES Support)
set(VANTREL_LAYER_Recording_USES Document)
set(VANTREL_LAYER_Runner_USES Recording)
set(VANTREL_LAYER_DataActivities_USES Runner)
set(VANTREL_LAYER_Integrations_USES DataActivities)
set(VANTREL_LAYER_DesktopActivities_USES Runner)
set(VANTREL_LAYER_WebDriver_USES DataActivities)
set(VANTREL_LAYER_Steps_USES Integrations DesktopActivities WebDriver)

# Sets OUT to ITEM and everything below it that it may use, by a table of <TABLE>_<item>_USES lists
# (VANTREL_LAYER here, VANTREL_LIBRARY for the libraries above the core).
function(vantrel_uses_closure table item out)
  set(result ${item})
  foreach(used IN LISTS ${table}_${item}_USES)
    vantrel_uses_closure(${table} ${used} below)
    list(APPEND result ${below})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()
