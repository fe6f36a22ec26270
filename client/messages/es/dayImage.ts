import type { MessageTree } from '../types'

export default {
  dayImage: {
    open: 'Exportar la línea de hoy',
    title: 'Exportar la línea de hoy',
    themes: 'Tema de fondo',
    preview: 'Vista previa (móvil 9:16, los días largos alargan la imagen)',
    download: 'Descargar imagen',
    close: 'Cerrar',
    failed: 'No se pudo crear la imagen; inténtalo de nuevo.',
    theme: {
      light: 'Blanco',
      dark: 'Noche',
      warm: 'Papel cálido',
      aurora: 'Aurora violeta',
      ocean: 'Azul océano',
      dotgrid: 'Papel punteado',
      neon: 'Degradado neón',
    },
  },
} satisfies MessageTree
