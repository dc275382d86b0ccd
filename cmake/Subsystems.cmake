# The subsystems, each an interface target over the modules that make it (see the module index in
# README.md). Callers outside a subsystem (tests, the player, benchmarks) may link these; modules link the
# modules they include.
lumeko_subsystem(lumeko_core MODULES
  lumeko_union lumeko_asset_archive lumeko_lkjson lumeko_log lumeko_prefs lumeko_configuration lumeko_base
  lumeko_app_util lumeko_app_extensions)
lumeko_subsystem(lumeko_host MODULES
  lumeko_core lumeko_native_protocol lumeko_app_info lumeko_net lumeko_event_listener lumeko_localization
  lumeko_data_helper lumeko_script_utilities lumeko_hiccup)
# What the layers below the sub-app host use of it: the model, its file helpers and utility, the store.
lumeko_subsystem(lumeko_subapp_base MODULES
  lumeko_subapp_model lumeko_subapp_files lumeko_subapp_util lumeko_module_store)
lumeko_subsystem(lumeko_devtools MODULES lumeko_package_page lumeko_airtest lumeko_webdav lumeko_devtools_settings lumeko_srdebugger
  lumeko_debug_overlay lumeko_debug_labels lumeko_srdebugger_input_module lumeko_srdebugger_touch_event)
lumeko_subsystem(lumeko_kits MODULES
  lumeko_audio lumeko_animators lumeko_animation_playable lumeko_animation_preview lumeko_touch lumeko_screen_adapter
  lumeko_top_tips lumeko_script_tools lumeko_effect lumeko_dynamic_atlas)
