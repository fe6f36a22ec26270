import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: "Export today's timeline",
    title: "Export today's timeline",
    themes: 'Background theme',
    preview: 'Preview (phone format 9:16, long days extend the picture)',
    download: 'Download image',
    close: 'Close',
    failed: 'The picture could not be made; please try again.',
    theme: {
      light: 'Plain white',
      dark: 'Night',
      warm: 'Warm paper',
      aurora: 'Aurora purple',
      ocean: 'Ocean blue',
      dotgrid: 'Dot grid',
      neon: 'Neon gradient',
    },
  },
} satisfies MessageTree
