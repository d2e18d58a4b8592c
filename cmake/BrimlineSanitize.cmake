if(BRIMLINE_SANITIZE)
    add_compile_options(-fsanitize=${BRIMLINE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${BRIMLINE_SANITIZE})
endif()
