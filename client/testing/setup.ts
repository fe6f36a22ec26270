// Every test file starts as the application does: the frame's links between the areas are
// installed (each part still loads only when a test's page asks for it).
import { installAreaLinks } from '@/areaLinks'

installAreaLinks()
