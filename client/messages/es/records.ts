import type { MessageTree } from '../types'

export default {
  timeRecord: {
    store: {
      fetchFailed: 'No se pudieron cargar los registros',
      saveFailed: 'No se pudieron guardar los registros',
      updateFailed: 'No se pudo actualizar el registro',
      deleteFailed: 'No se pudo eliminar el registro',
      focusFailed: 'No se pudo guardar el registro de enfoque',
      sessionChanged: 'La cuenta ha cambiado. Vuelve a abrir el registro y guárdalo de nuevo.',
      rangeStale: 'Los registros o la cuenta han cambiado. Vuelve a cargar.',
      badPaging: 'La información de paginación no es válida',
      incomplete: 'Los registros no se cargaron por completo. Inténtalo de nuevo.',
    },
    location: {
      insecure: 'La ubicación requiere una conexión HTTPS segura',
      unsupported: 'Este navegador no admite la ubicación',
      denied: 'El permiso de ubicación está desactivado. Actívalo en la barra de direcciones.',
      unavailable: 'No se puede obtener tu ubicación ahora. Inténtalo más tarde.',
      timeout: 'Se agotó el tiempo para obtener la ubicación. Inténtalo más tarde.',
      other: 'No se puede obtener tu ubicación ahora',
      recorded: 'Ubicación registrada',
    },
  },
} satisfies MessageTree
