qv_add_gtest(NAME test_xml SOURCES test_xml.cpp LIBS uilt LABELS tsan)
