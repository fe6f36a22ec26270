import type { MessageTree } from '../types'

export default {
  downloads: {
    loading: 'Obteniendo la información de descarga más reciente',
    title: 'Descargar e instalar',
    failed: 'La información de descarga no está disponible',
    retry: 'Reintentar',
    format: 'La información de descarga tiene un formato incorrecto',
    invalid: 'Una entrada de descarga no es válida',
    version: 'Versión {version}',
    loadingVersion: 'Obteniendo versión…',
    platformUnavailable: 'Aún no hay descarga para esta plataforma',
    note: 'Cada app se actualiza por separado; la versión de la web no implica un instalador de la misma versión.',
    checksums: 'Ver las sumas SHA-256',
    macHint: 'macOS 12+ · Intel y Apple silicon',
    macNote: 'Sin notarizar · lee las notas antes de instalar',
    winHint: 'Instalador x64 · requiere el entorno WebView2',
    winNote: 'Sin firmar · lee las notas antes de instalar',
    iosHint: 'Mediante la ficha actual de la tienda; la tienda decide la compatibilidad',
    androidHint: 'Android 7.0+ · el APK público',
    androidNote: 'Los pasos de instalación y un vídeo para Android están abajo',
    opensInBrowser: '(se abre en el navegador)',
  },
} satisfies MessageTree
