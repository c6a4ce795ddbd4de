# The fuzz targets and the libraries each one needs. Read by fuzz/CMakeLists.txt (the
# libFuzzer programs) and tests/fuzz/CMakeLists.txt (the replay of corpora and past crashes).
set(TINTORA_FUZZ_TARGETS
    image_decode plist_xml plist_binary json_value keyed_archive geometry_strings deep_link
    realtime_snapshot store_open zip_unpack collage_templates tflite_model)
set(TINTORA_FUZZ_LIBS_image_decode platform_graphics platform_foundation)
set(TINTORA_FUZZ_LIBS_plist_xml platform_foundation)
set(TINTORA_FUZZ_LIBS_plist_binary platform_foundation)
set(TINTORA_FUZZ_LIBS_json_value platform_foundation)
set(TINTORA_FUZZ_LIBS_keyed_archive collage_model platform_foundation)
set(TINTORA_FUZZ_LIBS_geometry_strings platform_graphics)
set(TINTORA_FUZZ_LIBS_deep_link app platform_services platform_ui platform_foundation)
set(TINTORA_FUZZ_LIBS_realtime_snapshot platform_services platform_foundation)
set(TINTORA_FUZZ_LIBS_store_open platform_store platform_foundation)
set(TINTORA_FUZZ_LIBS_zip_unpack platform_foundation)
set(TINTORA_FUZZ_LIBS_collage_templates collage platform_foundation)
set(TINTORA_FUZZ_LIBS_tflite_model platform_ml platform_foundation)
