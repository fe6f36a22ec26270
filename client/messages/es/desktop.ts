import type { MessageTree } from '../types'

// The desktop adapter's own texts (the native dialogs it opens).
export default {
  desktop: {
    saveTitle: 'Guardar archivo',
  },
} satisfies MessageTree
