import type { MessageTree } from '../types'

export default {
  desktopService: {
    title: 'Servicio local no disponible',
    portTaken:
      'El puerto 3000 lo ocupa otro programa que no puede demostrar que es tu servicio de Velmoria en este equipo. Para proteger tu contraseña y tu sesión, la aplicación no le envía nada.',
    failed: 'El servicio local no se inició: {detail}',
    consequence:
      'Velmoria funciona sin su servicio local: por ahora no puedes iniciar sesión ni leer tus registros y tareas locales, pero tus datos están a salvo. Cierra el programa que ocupa el puerto o resuelve el problema y vuelve a abrir Velmoria.',
    dismiss: 'Entendido',
  },
} satisfies MessageTree
