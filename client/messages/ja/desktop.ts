import type { MessageTree } from '../types'

// The desktop adapter's own texts (the native dialogs it opens).
export default {
  desktop: {
    saveTitle: 'ファイルを保存',
  },
} satisfies MessageTree
