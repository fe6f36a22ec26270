import { mergeAreas } from '../merge'
import type { MessageTree } from '../types'

// Every area file beside this one joins the catalogue; adding an area needs no change here.
const areas = import.meta.glob<MessageTree>(['./*.ts', '!./index.ts', '!./*.test.ts'], {
  eager: true,
  import: 'default',
})

export default mergeAreas(areas)
