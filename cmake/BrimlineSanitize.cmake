if(BRIMLINE_SANITIZE)
    add_compile_options(-fsanitize=${BRIMLINE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${BRIMLINE_SANITIZE})
endif()
if(BRIMLINE_FUZZ)
    # Coverage for the fuzzer in every library; only the fuzz targets link
    # libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()
